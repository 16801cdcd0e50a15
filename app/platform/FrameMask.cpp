/*
 * Gives a window a shaped outline by means of a one-bit mask while no compositor is running, and
 * removes the mask while one is. The shape comes from the framePath callback, called with the
 * current width and height. refresh() runs at construction and on each compositor change, and the
 * event filter renews the mask on resize and show.
 */
#include "platform/FrameMask.h"

#include <QBitmap>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include "platform/CompositorWatch.h"

FrameMask::FrameMask(QWidget* window, FramePath framePath)
    : QObject(window), window(window), framePath(std::move(framePath))
{
    window->installEventFilter(this);
    connect(CompositorWatch::instance(), &CompositorWatch::runningChanged, this, &FrameMask::refresh);
    // refresh() uses the member framePath; the parameter of the same name has been moved from.
    refresh();
}

bool FrameMask::translucent() const
{
    return CompositorWatch::instance()->isRunning();
}

QRegion FrameMask::opaqueRegion(const QPainterPath& frame, const QSize& size)
{
    if (size.isEmpty())
        return QRegion();
    QBitmap pixels(size);
    pixels.fill(Qt::color0);
    QPainter painter(&pixels);
    // The pen covers the outline itself, so the border's pixels belong to the region along with
    // the filled inside.
    painter.setPen(QPen(Qt::color1, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::color1);
    painter.drawPath(frame);
    painter.end();
    return QRegion(pixels);
}

void FrameMask::refresh()
{
    if (translucent()) {
        if (!window->mask().isEmpty())
            window->clearMask();
    } else {
        window->setMask(opaqueRegion(framePath(window->width(), window->height()), window->size()));
    }
    window->update();
}

bool FrameMask::eventFilter(QObject* watched, QEvent* event)
{
    // A window resized while hidden gets its resize event only when shown.
    if (watched == window && (event->type() == QEvent::Resize || event->type() == QEvent::Show) && !translucent())
        window->setMask(opaqueRegion(framePath(window->width(), window->height()), window->size()));
    // The event is only observed here, so it still reaches the window.
    return QObject::eventFilter(watched, event);
}
