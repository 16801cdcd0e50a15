/*
 * Lets a frameless dialog be dragged, resized from its bottom-right corner and switched between
 * normal and maximised. A press decides whether a move or a resize begins and records its starting
 * point; the mouse moves work from that record. ShapedFrame holds the maximised state, which the
 * press, move and paint handlers consult. The buttons and the grip are optional: a subclass
 * creates those it wants, and painting puts them in place.
 */
#include "dialogs/ResizablePopUpShapedwindow.h"

#include <QMouseEvent>
#include <QPainterPath>
#include <QPushButton>

#include "dialogs/DialogKeyboard.h"
#include "dialogs/FramePictures.h"
#include "dialogs/PopUpShapedwindow.h"
#include "dialogs/ShapedFrame.h"
#include "log/AppLog.h"
#include "platform/MaximizedGeometry.h"

namespace {

AppLogger* systemLog()
{
    return AppLog::instance()->system();
}

} // namespace

// The flags argument is ignored: the window is always frameless, since paintEvent() has the frame
// drawn.
ResizablePopUpShapedwindow::ResizablePopUpShapedwindow(QWidget* parent, Qt::WindowFlags)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint)
{
    initDialogPictures();
    frame = new ShapedFrame(this, &PopUpShapedwindow::framePath, &PopUpShapedwindow::shadowRingPath);
}

ResizablePopUpShapedwindow::~ResizablePopUpShapedwindow()
{
    delete frame;
}

bool ResizablePopUpShapedwindow::isShapedMaximized() const
{
    return frame->isMaximized();
}

QPoint ResizablePopUpShapedwindow::gripPosition() const
{
    return frame->gripPosition();
}

QSize ResizablePopUpShapedwindow::sizeHint() const
{
    return QSize(296, 296);
}

void ResizablePopUpShapedwindow::createCloseButton(const QString& toolTip)
{
    closeButton = ShapedFrame::makeTitleButton(this, QStringLiteral("close"), toolTip);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

void ResizablePopUpShapedwindow::createMaximizeButton(const QString& toolTip)
{
    maximizeButton = ShapedFrame::makeTitleButton(this, QStringLiteral("maximize"), toolTip);
    maximizeButton->setObjectName(QStringLiteral("maximizeButton"));
    connect(maximizeButton, &QPushButton::clicked, this, &ResizablePopUpShapedwindow::slotChangeWindow);
}

void ResizablePopUpShapedwindow::createGripWidget()
{
    gripWidget = new QWidget(this);
    gripWidget->setObjectName(QStringLiteral("gripWidget"));
    gripWidget->setCursor(Qt::SizeFDiagCursor);
}

// The lower bound is applied last, so it wins where the two conflict. Until a first resize has
// read the work area, trackArea is invalid and only maximumSize() limits the top. With a work area
// of 1920 x 1040 and default limits, a wanted 2000 x 100 becomes 1920 x 100 and then 1920 x 284.
QSize ResizablePopUpShapedwindow::boundedTrackSize(const QSize& wanted) const
{
    QSize largest = maximumSize();
    if (trackArea.isValid())
        largest = largest.boundedTo(trackArea.size());
    const QSize smallest = minimumSize().expandedTo(QSize(MinimumTrackWidth, MinimumTrackHeight));
    return wanted.boundedTo(largest).expandedTo(smallest);
}

void ResizablePopUpShapedwindow::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    // The title buttons are placed from the right edge at each paint, so they follow a new width.
    // At width 296 the close button starts at x 270 and the maximise button at x 254, touching it.
    if (closeButton)
        closeButton->setGeometry(w - 26, 10, 16, 16);
    if (maximizeButton)
        maximizeButton->setGeometry(w - 42, 10, 16, 16);
    if (!frame->isMaximized()) {
        const QRect grip = frame->placeGrip(w, h);
        if (gripWidget)
            gripWidget->setGeometry(grip);
    }
    frame->paint(&PopUpShapedwindow::fillFrame, true);
}

void ResizablePopUpShapedwindow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (frame->isMaximized() || event->button() != Qt::LeftButton)
        return;
    const QPoint grip = frame->gripPosition();
    // Both coordinates must reach the grip; a press on the right edge higher up, or on the bottom
    // edge further left, starts a move instead.
    if (event->pos().x() >= grip.x() && event->pos().y() >= grip.y()) {
        resizing = true;
        sizeAtPress = size();
        // The work area bounds the tracking; read once per resize, since
        // every reading is logged.
        trackArea = maximizedGeometry(this);
        pressGlobalPos = event->globalPos();
    } else {
        dragOffset = event->globalPos() - frameGeometry().topLeft();
    }
}

void ResizablePopUpShapedwindow::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (frame->isMaximized() || !(event->buttons() & Qt::LeftButton))
        return;
    if (resizing) {
        // Measured from the press, not from the last move, so a pointer that overshoots a bound
        // must come back before the size changes again. From 300 x 300, a travel of (-50, 20) asks
        // for 250 x 320 and gives 284 x 320 under the default limits.
        const QPoint v = event->globalPos() - pressGlobalPos;
        const QSize n = boundedTrackSize(sizeAtPress + QSize(v.x(), v.y()));
        resize(n);
        normalGeometry.setWidth(n.width());
        normalGeometry.setHeight(n.height());
        systemLog()->debug(QStringLiteral("RESIZE %1 %2").arg(n.width()).arg(n.height()));
    } else {
        move(event->globalPos() - dragOffset);
    }
}

void ResizablePopUpShapedwindow::mouseReleaseEvent(QMouseEvent* event)
{
    resizing = false;
    event->accept();
}

void ResizablePopUpShapedwindow::showSPMaximized()
{
    // Maximising during a resize ends it, so isResizing() does not report one for a maximised
    // dialog.
    resizing = false;
    if (gripWidget)
        gripWidget->hide();
    frame->maximize(normalGeometry, maximizeButton, tr("Minimizar tamaño"));
}

void ResizablePopUpShapedwindow::showSPNormal()
{
    if (gripWidget)
        gripWidget->show();
    frame->restore(normalGeometry, maximizeButton, tr("Maximizar"));
}

void ResizablePopUpShapedwindow::slotChangeWindow()
{
    if (frame->isMaximized())
        showSPNormal();
    else
        showSPMaximized();
}

void ResizablePopUpShapedwindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    DialogKeyboard::dialogChanged(*this, *event);
}

void ResizablePopUpShapedwindow::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    DialogKeyboard::dialogHidden(*this);
}
