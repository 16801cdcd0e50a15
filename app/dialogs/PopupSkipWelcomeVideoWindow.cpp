/*
 * Places a balloon-shaped notice near an anchor and paints it in place of the base class's frame.
 * Each paint redraws the whole picture on the surface from ensureFrameCache and then copies the
 * dialog's part of it to the window. The press and move handlers only accept their events, which
 * switches off the dragging of the base class.
 */
#include "dialogs/PopupSkipWelcomeVideoWindow.h"

#include <QLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "core/GuiUtils.h"
#include "ui_PopupSkipWelcomeVideoWindow.h"

namespace {

const int BalloonCacheSize = 2048;

} // namespace

PopupSkipWelcomeVideoWindow::PopupSkipWelcomeVideoWindow(const QRect& anchor, QWidget* parent,
                                                         Qt::WindowFlags flags)
    : PopUpShapedwindow(parent, flags)
    , ui(new Ui::PopupSkipWelcomeVideoWindow)
{
    ui->setupUi(this);
    createCloseButton(tr("Cerrar"));
    ui->stackedWidget->setCurrentIndex(0);
    adjustSize();

    const QPoint origin = parent ? parent->pos() : QPoint();
    // An anchor at (100, 500) of 200 x 20 with the parent at (50, 40) gives x = 100 + 100 - 33 +
    // 50 = 217 and y = 500 - 20 - 10 + 40 = 510. Without a parent the anchor is used as it stands.
    move(anchor.left() + anchor.width() / 2 - 33 + origin.x(), anchor.top() - anchor.height() - 10 + origin.y());

    setMoveCursor(this, true);
    // It cannot be moved.
    setCursor(Qt::ArrowCursor);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

PopupSkipWelcomeVideoWindow::~PopupSkipWelcomeVideoWindow()
{
    delete ui;
}

QPainterPath PopupSkipWelcomeVideoWindow::balloonPath(qreal x0, qreal y0, qreal x1, qreal y1, qreal k)
{
    // Runs down the left side, along the bottom with the pointer, up the right side and back along
    // the top. The body ends at y1 - 10, which leaves the last 10 pixels to the pointer. x0 and k
    // have to be equal for the pointer to stay in place: 6 + 28 - 6 = 28.
    QPainterPath path;
    path.moveTo(x0, y0 + 14);
    path.lineTo(x0, y1 - 24);
    path.arcTo(QRectF(x0, y1 - 24, 14, 14), 180, 90);
    path.lineTo(x0 + 28 - k, y1 - 10);
    path.lineTo(x0 + 43 - k, y1);
    path.lineTo(x0 + 58 - k, y1 - 10);
    path.lineTo(x1 - 14, y1 - 10);
    path.arcTo(QRectF(x1 - 14, y1 - 24, 14, 14), 270, 90);
    path.lineTo(x1, y0 + 14);
    path.arcTo(QRectF(x1 - 14, y0, 14, 14), 0, 90);
    path.lineTo(x0 + 14, y0);
    path.arcTo(QRectF(x0, y0, 14, 14), 90, 90);
    path.closeSubpath();
    return path;
}

void PopupSkipWelcomeVideoWindow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void PopupSkipWelcomeVideoWindow::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void PopupSkipWelcomeVideoWindow::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPixmap* cache = ensureFrameCache(BalloonCacheSize, BalloonCacheSize);
    // The shadow is translucent and would darken with every repaint if the previous picture stayed
    // on the surface.
    cache->fill(Qt::transparent);

    QPainter painter(cache);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    if (closeButton)
        closeButton->setGeometry(w - 26, 10, 16, 16);

    QColor shadow(0, 0, 0, 0);
    // The six balloons shrink by a pixel a side while their alpha goes 0, 8, 16 up to 40; as they
    // overlap, the shadow deepens towards the middle.
    for (int a = 0; a <= 5; ++a) {
        painter.fillPath(balloonPath(a, a, w - a, h - a, a), shadow);
        shadow.setAlpha(shadow.alpha() + 8);
    }

    const QPainterPath balloon = balloonPath(6, 6, w - 6, h - 6, 6);
    QLinearGradient fill(QPointF(0, 10), QPointF(0, h - 6));
    fill.setColorAt(0, QColor(241, 241, 241));
    fill.setColorAt(1, QColor(197, 197, 197));
    painter.fillPath(balloon, fill);
    painter.strokePath(balloon, QPen(QBrush(QColor(136, 136, 136)), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // Painting on the pixmap has to end before it is drawn from.
    painter.end();

    QPainter window(this);
    window.drawPixmap(0, 0, *cache, 0, 0, w, h);
}
