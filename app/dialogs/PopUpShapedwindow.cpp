#include "dialogs/PopUpShapedwindow.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

#include "core/FrameCacheSize.h"
#include "dialogs/FramePictures.h"
#include "platform/FrameMask.h"

PopUpShapedwindow::PopUpShapedwindow(QWidget* parent, Qt::WindowFlags)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowSystemMenuHint)
{
    initDialogPictures();
    setWindowOpacity(1.0);
    setAttribute(Qt::WA_TranslucentBackground);
    frameMask = new FrameMask(this, &PopUpShapedwindow::framePath);
}

PopUpShapedwindow::~PopUpShapedwindow()
{
    delete frameCache;
}

QSize PopUpShapedwindow::sizeHint() const
{
    return QSize(296, 296);
}

QString PopUpShapedwindow::titleButtonStyle(const QString& image)
{
    return QStringLiteral("QPushButton{border: none;image: url(:/root/resources/%1.png);padding:2px;"
                          "background-color: transparent;}QPushButton:hover{image: "
                          "url(:/root/resources/%1_hover.png);}QPushButton:pressed{image: "
                          "url(:/root/resources/%1_clicked.png);}")
        .arg(image);
}

QPushButton* PopUpShapedwindow::makeTitleButton(QWidget* parent, const QString& image, const QString& toolTip)
{
    auto* button = new QPushButton(QString(), parent);
    button->setStyleSheet(titleButtonStyle(image));
    button->setAttribute(Qt::WA_NoMousePropagation);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(toolTip);
    return button;
}

void PopUpShapedwindow::createCloseButton(const QString& toolTip)
{
    closeButton = makeTitleButton(this, QStringLiteral("close"), toolTip);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

QPainterPath PopUpShapedwindow::shadowRingPath(int i, int w, int h)
{
    const qreal r = 20 - i;
    QPainterPath ring;
    ring.moveTo(i, 20);
    ring.lineTo(i, h - 20);
    ring.arcTo(QRectF(i, h - 20, r, r), 180, 90);
    ring.lineTo(w - 20, h - i);
    ring.arcTo(QRectF(w - 20, h - 20, r, r), 270, 90);
    ring.lineTo(w - i, 20);
    ring.arcTo(QRectF(w - 20, i, r, r), 0, 90);
    ring.lineTo(20, i);
    ring.arcTo(QRectF(i, i, r, r), 90, 90);
    ring.closeSubpath();
    return ring;
}

QPainterPath PopUpShapedwindow::framePath(int w, int h)
{
    QPainterPath frame;
    frame.moveTo(5.5, 19.5);
    frame.lineTo(5.5, h - 19.5);
    frame.arcTo(QRectF(5.5, h - 19.5, 14, 14), 180, 90);
    frame.lineTo(w - 19.5, h - 5.5);
    frame.arcTo(QRectF(w - 19.5, h - 19.5, 14, 14), 270, 90);
    frame.lineTo(w - 5.5, 19.5);
    frame.arcTo(QRectF(w - 19.5, 5.5, 14, 14), 0, 90);
    frame.lineTo(19.5, 5.5);
    frame.arcTo(QRectF(5.5, 5.5, 14, 14), 90, 90);
    frame.closeSubpath();
    return frame;
}

QLinearGradient PopUpShapedwindow::frameGradient(int w, int h)
{
    QLinearGradient gradient(QPointF(0, 10), QPointF(0, h - 6));
    gradient.setColorAt(0, QColor(241, 241, 241));
    // The light band is 20 pixels of the width, not of the height.
    if (w > 0)
        gradient.setColorAt(qBound(0.0, 20.0 / w, 1.0), QColor(197, 197, 197));
    gradient.setColorAt(1, QColor(197, 197, 197));
    return gradient;
}

QPixmap* PopUpShapedwindow::ensureFrameCache(int minWidth, int minHeight)
{
    // Reused from paint to paint; a dialog larger than it gets a larger one,
    // so that it is drawn whole.
    const int w = qMax(minWidth, width());
    const int h = qMax(minHeight, height());
    if (!frameCache || frameCache->width() < w || frameCache->height() < h) {
        delete frameCache;
        frameCache = new QPixmap(w, h);
    }
    return frameCache;
}

void PopUpShapedwindow::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    const QSize cacheSize = frameCacheSize(w, h);
    QPixmap* cache = ensureFrameCache(cacheSize.width(), cacheSize.height());
    cache->fill(Qt::transparent);

    QPainter painter(cache);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor shadow(0, 0, 0, 0);

    if (closeButton)
        closeButton->setGeometry(w - 26, 10, 16, 16);

    if (frameMask->translucent()) {
        for (int i = 0; i <= 5; ++i) {
            painter.fillPath(shadowRingPath(i, w, h), shadow);
            shadow.setAlpha(shadow.alpha() + 8);
        }
    } else {
        // Only the masked frame shows: its soft edge pixels lie on the
        // outline's grey rather than on black.
        painter.fillRect(QRect(0, 0, w, h), FrameMask::edgeColour());
    }

    const QPainterPath frame = framePath(w, h);
    painter.fillPath(frame, frameGradient(w, h));
    painter.strokePath(frame, QPen(QBrush(QColor(136, 136, 136)), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.end();

    QPainter window(this);
    window.drawPixmap(0, 0, *cache, 0, 0, w, h);
}

void PopUpShapedwindow::mousePressEvent(QMouseEvent* event)
{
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
