#include "dialogs/ResizablePopUpShapedwindow.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "core/FrameCacheSize.h"
#include "dialogs/FramePictures.h"
#include "dialogs/PopUpShapedwindow.h"
#include "log/AppLog.h"
#include "platform/FrameMask.h"
#include "platform/MaximizedGeometry.h"

namespace {

AppLogger* systemLog()
{
    return AppLog::instance()->system();
}

} // namespace

ResizablePopUpShapedwindow::ResizablePopUpShapedwindow(QWidget* parent, Qt::WindowFlags)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint)
{
    initDialogPictures();
    setWindowOpacity(1.0);
    setAttribute(Qt::WA_TranslucentBackground);
    frameMask = new FrameMask(this, [this](int w, int h) {
        if (!maximized)
            return PopUpShapedwindow::framePath(w, h);
        QPainterPath rectangle;
        rectangle.addRect(QRectF(0, 0, w, h));
        return rectangle;
    });
    gripPixmap = QPixmap(QStringLiteral(":/root/resources/resize.png"));
    gripWidth = gripPixmap.width();
    gripHeight = gripPixmap.height();
}

ResizablePopUpShapedwindow::~ResizablePopUpShapedwindow()
{
    delete frameCache;
}

QSize ResizablePopUpShapedwindow::sizeHint() const
{
    return QSize(296, 296);
}

void ResizablePopUpShapedwindow::createCloseButton(const QString& toolTip)
{
    closeButton = PopUpShapedwindow::makeTitleButton(this, QStringLiteral("close"), toolTip);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

void ResizablePopUpShapedwindow::createMaximizeButton(const QString& toolTip)
{
    maximizeButton = PopUpShapedwindow::makeTitleButton(this, QStringLiteral("maximize"), toolTip);
    maximizeButton->setObjectName(QStringLiteral("maximizeButton"));
    connect(maximizeButton, &QPushButton::clicked, this, &ResizablePopUpShapedwindow::slotChangeWindow);
}

void ResizablePopUpShapedwindow::createGripWidget()
{
    gripWidget = new QWidget(this);
    gripWidget->setObjectName(QStringLiteral("gripWidget"));
    gripWidget->setCursor(Qt::SizeFDiagCursor);
}

QRect ResizablePopUpShapedwindow::screenWorkArea() const
{
    const QWindow* window = windowHandle();
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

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
    if (!frameCache || frameCache->width() < w || frameCache->height() < h) {
        delete frameCache;
        frameCache = new QPixmap(frameCacheSize(w, h));
    }
    frameCache->fill(Qt::transparent);

    QPainter painter(frameCache);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    if (closeButton)
        closeButton->setGeometry(w - 26, 10, 16, 16);
    if (maximizeButton)
        maximizeButton->setGeometry(w - 42, 10, 16, 16);

    QPainterPath frame;
    if (maximized) {
        frame.addRect(QRectF(0, 0, w, h));
    } else {
        QColor shadow(0, 0, 0, 0);
        for (int i = 0; i <= 5 && frameMask->translucent(); ++i) {
            painter.fillPath(PopUpShapedwindow::shadowRingPath(i, w, h), shadow);
            shadow.setAlpha(shadow.alpha() + 8);
        }
        frame = PopUpShapedwindow::framePath(w, h);
    }
    if (!frameMask->translucent())
        painter.fillRect(QRect(0, 0, w, h), FrameMask::edgeColour());
    painter.fillPath(frame, PopUpShapedwindow::frameGradient(w, h));
    painter.strokePath(frame, QPen(QBrush(QColor(136, 136, 136)), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));

    if (!maximized) {
        gripOrigin[0] = w - gripWidth - 13;
        gripOrigin[1] = h - gripHeight - 13;
        painter.drawPixmap(gripOrigin[0], gripOrigin[1], gripPixmap);
        if (gripWidget)
            gripWidget->setGeometry(gripOrigin[0], gripOrigin[1], w - gripOrigin[0], h - gripOrigin[1]);
    }
    painter.end();

    QPainter window(this);
    window.drawPixmap(0, 0, *frameCache, 0, 0, w, h);
}

void ResizablePopUpShapedwindow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (maximized || event->button() != Qt::LeftButton)
        return;
    if (event->pos().x() >= gripOrigin[0] && event->pos().y() >= gripOrigin[1]) {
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
    if (maximized || !(event->buttons() & Qt::LeftButton))
        return;
    if (resizing) {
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
    normalGeometry = geometry();
    maximized = true;
    resizing = false;
    if (gripWidget)
        gripWidget->hide();
    if (maximizeButton) {
        maximizeButton->setToolTip(tr("Minimizar tamaño"));
        maximizeButton->setStyleSheet(PopUpShapedwindow::titleButtonStyle(QStringLiteral("restore")));
    }
    showMaximized();
    const QRect area = screenWorkArea();
    if (area.isValid())
        setGeometry(area);
    frameMask->refresh();
    systemLog()->debug(QStringLiteral("Set MAX = %1 %2 [%3 %4]")
                           .arg(width())
                           .arg(height())
                           .arg(normalGeometry.width())
                           .arg(normalGeometry.height()));
}

void ResizablePopUpShapedwindow::showSPNormal()
{
    if (gripWidget)
        gripWidget->show();
    maximized = false;
    if (maximizeButton) {
        maximizeButton->setToolTip(tr("Maximizar"));
        maximizeButton->setStyleSheet(PopUpShapedwindow::titleButtonStyle(QStringLiteral("maximize")));
    }
    showNormal();
    if (normalGeometry.isValid())
        setGeometry(normalGeometry);
    frameMask->refresh();
    systemLog()->debug(QStringLiteral("Set NOR = %1 %2 [%3 %4]")
                           .arg(width())
                           .arg(height())
                           .arg(normalGeometry.width())
                           .arg(normalGeometry.height()));
}

void ResizablePopUpShapedwindow::slotChangeWindow()
{
    if (maximized)
        showSPNormal();
    else
        showSPMaximized();
}
