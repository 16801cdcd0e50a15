/*
 * Paints and drags a frameless dialog. Painting and the cached surface are left to a ShapedFrame,
 * which is given the static functions for the outline, the shadow rings and the fill. A left press
 * records where the dialog was grabbed, and the moves that follow place the window from that
 * offset. Activation changes and hiding are passed to DialogKeyboard once QDialog has handled
 * them.
 */
#include "dialogs/PopUpShapedwindow.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "dialogs/DialogKeyboard.h"
#include "dialogs/FramePictures.h"
#include "dialogs/ShapedFrame.h"

PopUpShapedwindow::PopUpShapedwindow(QWidget* parent, Qt::WindowFlags)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowSystemMenuHint)
{
    initDialogPictures();
    frame = new ShapedFrame(this, &PopUpShapedwindow::framePath, &PopUpShapedwindow::shadowRingPath);
}

PopUpShapedwindow::~PopUpShapedwindow()
{
    delete frame;
}

QSize PopUpShapedwindow::sizeHint() const
{
    return QSize(296, 296);
}

void PopUpShapedwindow::createCloseButton(const QString& toolTip)
{
    closeButton = ShapedFrame::makeTitleButton(this, QStringLiteral("close"), toolTip);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

QPainterPath PopUpShapedwindow::shadowRingPath(int i, int w, int h)
{
    // The corner's box reaches from i to 20 in every ring, so the rings tighten inwards: ring 0
    // has a box of 20 and a radius of 10, ring 5 a box of 15 and a radius of 7.5.
    const qreal r = 20 - i;
    QPainterPath ring = ShapedFrame::sides(w, h, i, 20, r, 20);
    ring.lineTo(20, i);
    ring.arcTo(QRectF(i, i, r, r), 90, 90);
    ring.closeSubpath();
    return ring;
}

QPainterPath PopUpShapedwindow::framePath(int w, int h)
{
    // 5.5 is the centre of pixel 5, so a one-pixel line along the straight sides stays sharp.
    QPainterPath frame = ShapedFrame::sides(w, h, 5.5, 19.5, 14, 19.5);
    frame.lineTo(19.5, 5.5);
    frame.arcTo(QRectF(5.5, 5.5, 14, 14), 90, 90);
    frame.closeSubpath();
    return frame;
}

QLinearGradient PopUpShapedwindow::frameGradient(int w, int h)
{
    // At 296 x 296 the gradient runs from y = 10 to 290 and the second stop lies at 20 / 296,
    // about 0.068, or 19 pixels down; from there the grey is constant. Widths below 20 are clamped
    // to a stop of 1.
    QLinearGradient gradient(QPointF(0, 10), QPointF(0, h - 6));
    gradient.setColorAt(0, QColor(241, 241, 241));
    // The light band is 20 pixels of the width, not of the height.
    if (w > 0)
        gradient.setColorAt(qBound(0.0, 20.0 / w, 1.0), QColor(197, 197, 197));
    gradient.setColorAt(1, QColor(197, 197, 197));
    return gradient;
}

void PopUpShapedwindow::fillFrame(QPainter& painter, const QPainterPath& frame, int w, int h)
{
    painter.fillPath(frame, frameGradient(w, h));
}

QPixmap* PopUpShapedwindow::ensureFrameCache(int minWidth, int minHeight)
{
    return frame->surface(minWidth, minHeight);
}

void PopUpShapedwindow::paintEvent(QPaintEvent*)
{
    // Placed at each paint, so it follows the dialog's width; it is null until a subclass has made
    // it.
    if (closeButton)
        closeButton->setGeometry(width() - 26, 10, 16, 16);
    frame->paint(&PopUpShapedwindow::fillFrame, false);
}

void PopUpShapedwindow::mousePressEvent(QMouseEvent* event)
{
    // Pressed at (510, 320) with the dialog at (400, 300), the offset is (110, 20); a move to
    // (530, 330) then puts the dialog at (420, 310).
    if (event->button() == Qt::LeftButton)
        dragOffset = event->globalPos() - frameGeometry().topLeft();
    event->accept();
}

void PopUpShapedwindow::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPos() - dragOffset);
    event->accept();
}

void PopUpShapedwindow::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void PopUpShapedwindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    DialogKeyboard::dialogChanged(*this, *event);
}

void PopUpShapedwindow::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    DialogKeyboard::dialogHidden(*this);
}
