/*
 * Draws a window's frame into an off-screen pixmap and copies it to the window, and switches the
 * window between its outlined and its maximised shape. The maximized flag decides the shape:
 * path() reads it for both paint() and the FrameMask, so the drawing and the cut agree. maximize()
 * and restore() therefore set the flag first, then change the geometry, and refresh the mask last.
 */
#include "dialogs/ShapedFrame.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "core/FrameCacheSize.h"
#include "log/AppLog.h"
#include "platform/FrameMask.h"

namespace {

// Logs the window's present size, then the normal size in brackets, for example "Set MAX = 1920
// 1040 [800 600]".
void logGeometry(const char* what, const QWidget* window, const QRect& normal)
{
    AppLog::instance()->system()->debug(QStringLiteral("Set %1 = %2 %3 [%4 %5]")
                                            .arg(QLatin1String(what))
                                            .arg(window->width())
                                            .arg(window->height())
                                            .arg(normal.width())
                                            .arg(normal.height()));
}

} // namespace

ShapedFrame::ShapedFrame(QWidget* window, Outline outline, Ring ring)
    : window(window), outline(std::move(outline)), ring(std::move(ring))
{
    window->setWindowOpacity(1.0);
    window->setAttribute(Qt::WA_TranslucentBackground);
    grip = QPixmap(QStringLiteral(":/root/resources/resize.png"));
    // The mask gets a callback into this object rather than a fixed path, so a refresh sees the
    // current state and size.
    mask = new FrameMask(window, [this](int w, int h) { return path(w, h); });
}

ShapedFrame::~ShapedFrame()
{
    // Not left to the window: it could still ask for the path of a frame
    // that is gone.
    delete mask;
    delete cache;
}

QPainterPath ShapedFrame::path(int w, int h) const
{
    if (!maximized)
        return outline(w, h);
    QPainterPath rectangle;
    rectangle.addRect(QRectF(0, 0, w, h));
    return rectangle;
}

QPixmap* ShapedFrame::surface(int minWidth, int minHeight)
{
    // A window larger than the surface gets a larger one, so that it is
    // drawn whole.
    const int w = qMax(minWidth, window->width());
    const int h = qMax(minHeight, window->height());
    // Replaced when either side is too small, with exactly the size asked for: a kept 800 x 600
    // and a request for 900 x 500 give 900 x 500. A pointer returned earlier is dangling after
    // that.
    if (!cache || cache->width() < w || cache->height() < h) {
        delete cache;
        cache = new QPixmap(w, h);
    }
    return cache;
}

void ShapedFrame::paint(const Fill& fill, bool withGrip)
{
    const int w = window->width();
    const int h = window->height();
    const QSize cacheSize = frameCacheSize(w, h);
    QPixmap* pixels = surface(cacheSize.width(), cacheSize.height());
    // The pixmap is reused, so the previous frame would show through wherever this one paints
    // nothing.
    pixels->fill(Qt::transparent);

    QPainter painter(pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    if (!mask->translucent()) {
        // Only the cut frame shows: its soft edge pixels lie on the
        // outline's grey rather than on black.
        painter.fillRect(QRect(0, 0, w, h), FrameMask::edgeColour());
    } else if (!maximized) {
        // Rings 0 to 5 are filled with alpha 0, 8, 16, 24, 32 and 40, so the shadow darkens
        // towards the frame and the outermost ring adds nothing.
        QColor shadow(0, 0, 0, 0);
        for (int i = 0; i <= 5; ++i) {
            painter.fillPath(ring(i, w, h), shadow);
            shadow.setAlpha(shadow.alpha() + 8);
        }
    }

    const QPainterPath frame = path(w, h);
    fill(painter, frame, w, h);
    // The fill callback may leave a clip set, which would cut the outline drawn next.
    painter.setClipping(false);
    painter.strokePath(frame, QPen(QBrush(FrameMask::edgeColour()), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    if (withGrip && !maximized)
        painter.drawPixmap(gripOrigin, grip);
    painter.end();

    // The surface may be larger than the window, so only its top-left w x h pixels are copied,
    // once the first painter has ended.
    QPainter onWindow(window);
    onWindow.drawPixmap(0, 0, *pixels, 0, 0, w, h);
}

void ShapedFrame::refreshMask()
{
    mask->refresh();
}

QRect ShapedFrame::placeGrip(int w, int h)
{
    // The grip keeps 13 pixels from both edges, and the returned area includes that margin. A 16 x
    // 16 picture in a 400 x 300 window lands at (371, 271), and the area is 29 x 29.
    gripOrigin = QPoint(w - grip.width() - 13, h - grip.height() - 13);
    return QRect(gripOrigin.x(), gripOrigin.y(), w - gripOrigin.x(), h - gripOrigin.y());
}

QScreen* ShapedFrame::screen() const
{
    // There is no window handle until the native window has been created.
    if (const QWindow* native = window->windowHandle()) {
        if (native->screen())
            return native->screen();
    }
    if (QScreen* under = QGuiApplication::screenAt(window->geometry().center()))
        return under;
    return QGuiApplication::primaryScreen();
}

void ShapedFrame::maximize(QRect& normal, QPushButton* button, const QString& toolTip)
{
    // Read before showMaximized() changes it. A second call while maximised would overwrite the
    // normal geometry with the maximised one.
    normal = window->geometry();
    maximized = true;
    if (button) {
        button->setToolTip(toolTip);
        button->setStyleSheet(titleButtonStyle(QStringLiteral("restore")));
    }
    window->showMaximized();
    if (QScreen* current = screen()) {
        const QRect area = current->availableGeometry();
        if (area.isValid())
            window->setGeometry(area);
    }
    mask->refresh();
    logGeometry("MAX", window, normal);
}

void ShapedFrame::restore(const QRect& normal, QPushButton* button, const QString& toolTip)
{
    maximized = false;
    if (button) {
        button->setToolTip(toolTip);
        button->setStyleSheet(titleButtonStyle(QStringLiteral("maximize")));
    }
    window->showNormal();
    // An invalid rectangle, such as a default QRect, leaves the window where showNormal() put it.
    if (normal.isValid() && window->geometry() != normal)
        window->setGeometry(normal);
    mask->refresh();
    logGeometry("NOR", window, normal);
}

QPainterPath ShapedFrame::sides(int w, int h, qreal inset, qreal corner, qreal size, qreal top)
{
    // arcTo() first draws a line to the start of its arc, which closes the gaps between sides and
    // corners. The sides meet the arcs smoothly when corner equals inset + size. With w 200, h
    // 100, inset 10, corner 20 and size 10, the first arc runs from (10, 85) to (15, 90) and the
    // last from (190, 15) to (185, 10).
    QPainterPath path;
    path.moveTo(inset, top);
    path.lineTo(inset, h - corner);
    path.arcTo(QRectF(inset, h - corner, size, size), 180, 90);
    path.lineTo(w - corner, h - inset);
    path.arcTo(QRectF(w - corner, h - corner, size, size), 270, 90);
    path.lineTo(w - inset, corner);
    path.arcTo(QRectF(w - corner, inset, size, size), 0, 90);
    return path;
}

QString ShapedFrame::titleButtonStyle(const QString& image)
{
    // A single arg() call replaces all three %1 markers.
    return QStringLiteral("QPushButton{border: none;image: url(:/root/resources/%1.png);padding:2px;"
                          "background-color: transparent;}QPushButton:hover{image: "
                          "url(:/root/resources/%1_hover.png);}QPushButton:pressed{image: "
                          "url(:/root/resources/%1_clicked.png);}")
        .arg(image);
}

QPushButton* ShapedFrame::makeTitleButton(QWidget* parent, const QString& image, const QString& toolTip)
{
    auto* button = new QPushButton(QString(), parent);
    button->setStyleSheet(titleButtonStyle(image));
    button->setAttribute(Qt::WA_NoMousePropagation);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(toolTip);
    return button;
}
