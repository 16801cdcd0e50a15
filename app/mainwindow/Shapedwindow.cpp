/*
 * Runs a frameless window by hand: placing its controls, dragging, resizing at the edges and
 * switching between normal and maximised geometry. A mouse press chooses between a resize and a
 * move and stores the reference points that later mouse moves work from, until the release. The
 * frame object answers whether the window is maximised and paints with the path and fill functions
 * given to it here. Drags, restores and screen changes go through reachablePosition(), so that
 * part of the header stays on a screen. Buttons and handles are null until they are handed over.
 */
#include "mainwindow/Shapedwindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "core/GuiUtils.h"
#include "dialogs/ShapedFrame.h"
#include "log/AppLog.h"

// The frame's pictures live in the application's resource file; a program
// that only links the archive would otherwise lose them.
static void initFramePictures()
{
    static bool done = false;
    if (!done) {
        // This macro cannot be used inside a namespace, so the function stands outside the unnamed
        // one below.
        Q_INIT_RESOURCE(images);
        done = true;
    }
}

namespace {

const int HeaderHeight = 46;
// How much of the header must stay on some screen for the user to reach it.
const int ReachableWidth = 64;
const int ReachableHeight = 20;

AppLogger* systemLog()
{
    return AppLog::instance()->system();
}

QString shortest(double value)
{
    // The fewest digits that still read back as the same double, so 1.25 is logged as 1.25 without
    // trailing zeros.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

void logPoint(const QString& label, const QPoint& point)
{
    double sx = 1.0;
    double sy = 1.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // At 120 dpi both factors are 1.25, and the point 100, 80 is logged as r[100 80] [125
        // 100]. Without a primary screen the two pairs are equal.
        sx = screen->logicalDotsPerInchX() / 96.0;
        sy = screen->logicalDotsPerInchY() / 96.0;
    }
    systemLog()->debug(QStringLiteral("%1 r[%2 %3] [%4 %5]")
                           .arg(label)
                           .arg(point.x())
                           .arg(point.y())
                           .arg(shortest(point.x() * sx))
                           .arg(shortest(point.y() * sy)));
}

QPen outlinePen(const QColor& color)
{
    return QPen(QBrush(color), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

} // namespace

Shapedwindow::Shapedwindow(QWidget* parent, Qt::WindowFlags)
    : QMainWindow(parent, Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowMaximizeButtonHint)
{
    initFramePictures();
    // Created before the screen connections, whose handler keepReachable() dereferences it.
    frame = new ShapedFrame(this, &Shapedwindow::framePath, &Shapedwindow::shadowRingPath);
    setMinimumSize(MinimumTrackWidth, MinimumTrackHeight);

    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { keepReachable(); });
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] { keepReachable(); });
    // screenAdded reports only screens that appear later, so those already present are watched
    // here.
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) { watchScreen(screen); });
}

Shapedwindow::~Shapedwindow()
{
    delete frame;
}

bool Shapedwindow::isShapedMaximized() const
{
    return frame->isMaximized();
}

QPoint Shapedwindow::gripPosition() const
{
    return frame->gripPosition();
}

QSize Shapedwindow::sizeHint() const
{
    return QSize(485, 376);
}

void Shapedwindow::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { keepReachable(); });
}

// Returns topLeft unchanged when a single screen shows enough of the header there. Otherwise the
// position is clamped to the work area of the screen whose centre is nearest to the header's
// centre.
QPoint Shapedwindow::reachablePosition(const QPoint& topLeft) const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return topLeft;
    const int w = width();
    const QRect header(topLeft, QSize(w, HeaderHeight));
    // A window narrower than ReachableWidth could never show that much, so its own width is then
    // enough.
    const int needWidth = qMin(w, ReachableWidth);
    QScreen* nearest = nullptr;
    qint64 nearestDistance = 0;
    for (QScreen* screen : screens) {
        const QRect area = screen->availableGeometry();
        const QRect common = area.intersected(header);
        if (common.width() >= needWidth && common.height() >= ReachableHeight)
            return topLeft;
        const QPoint d = area.center() - header.center();
        // Squared distances are enough for comparing; 64 bits keep the squares of far-apart
        // coordinates from overflowing.
        const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        if (!nearest || distance < nearestDistance) {
            nearest = screen;
            nearestDistance = distance;
        }
    }
    const QRect area = nearest->availableGeometry();
    // Leaves needWidth pixels visible at either side. For a work area 1920 wide starting at 0 and
    // a window 500 wide, x stays between -436 and 1856, so 3000 becomes 1856.
    const int x = qBound(area.left() - w + needWidth, topLeft.x(), area.right() + 1 - needWidth);
    // Vertically the whole header is kept inside. The qMax stops the upper bound from falling
    // above the top edge when the work area is lower than the header.
    const int y = qBound(area.top(), topLeft.y(), qMax(area.top(), area.bottom() + 1 - HeaderHeight));
    return QPoint(x, y);
}

void Shapedwindow::keepReachable()
{
    if (frame->isMaximized()) {
        // Without a screen to fit to, the maximised window keeps its present geometry.
        if (QScreen* screen = frame->screen())
            setGeometry(screen->availableGeometry());
        return;
    }
    const QPoint reachable = reachablePosition(pos());
    if (reachable != pos())
        move(reachable);
}

// Called from paintEvent(), so the controls follow the size being painted. Positions count from
// the right edge: in a window 485 wide the close, maximise and minimise buttons start at x 459,
// 441 and 423, each 16 wide with a gap of 2.
void Shapedwindow::layoutControls(int w, int h)
{
    const int e = dpiExtraSize();
    if (closeButton)
        closeButton->setGeometry(w - 26, 10, 16, 16);
    if (maximizeButton)
        maximizeButton->setGeometry(w - 44, 10, 16, 16);
    if (minimizeButton)
        minimizeButton->setGeometry(w - 62, 10, 16, 16);
    if (menuButton)
        menuButton->setGeometry(w - e - 61, 33, 48, 26);
    if (menuButtonPressed)
        menuButtonPressed->setGeometry(w - e - 61, 33, 48, 26);

    if (frame->isMaximized() || !resizeAllowed)
        return;
    // Listed in the order of the Handle enum, because the loop below uses one index for both
    // arrays. A handle added to the enum needs its rectangle at the same place here.
    const QRect geometries[HandleCount] = {
        frame->placeGrip(w, h),
        QRect(11, h - 11, w - 32, 10),
        QRect(w - 11, 11, 10, h - 32),
        QRect(1, 29, 10, h - 34),
        QRect(1, 18, w - 74, 10),
        QRect(w - 59, 1, 42, 10),
        QRect(0, 18, 10, 10),
        QRect(w - 11, 0, 10, 10),
        QRect(0, h - 11, 10, 10),
        QRect(w - 11, h - 11, 10, 10),
    };
    for (int i = 0; i < HandleCount; ++i) {
        if (resizeHandles[i])
            resizeHandles[i]->setGeometry(geometries[i]);
    }
}

QPainterPath Shapedwindow::framePath(int w, int h)
{
    const qreal e = dpiExtraSize();
    // Below the tab of the title buttons, the top edge steps down.
    QPainterPath frame = ShapedFrame::sides(w, h, 5.5, 19.5, 14, 37.5);
    // The slope at the tab's left end. With w 485 and e 0 it runs from 422.5, 5.5 down to 405.5,
    // 23.5; a larger e moves it left and widens the tab.
    frame.lineTo(w - e - 62.5, 5.5);
    frame.lineTo(w - e - 79.5, 23.5);
    frame.lineTo(19.5, 23.5);
    // Qt measures arc angles counterclockwise in degrees, so this turns from the top of the
    // corner's box to its left side.
    frame.arcTo(QRectF(5.5, 23.5, 14, 14), 90, 90);
    frame.closeSubpath();
    return frame;
}

QPainterPath Shapedwindow::shadowRingPath(int i, int w, int h)
{
    const qreal e = dpiExtraSize();
    // The corner box shrinks as the ring moves inwards, so i + s is always 20: ring 0 has a box of
    // 20 starting at 0, ring 5 one of 15 starting at 5. The rings thus nest and their boxes end at
    // the same x.
    const qreal s = 20 - i;
    // Below the tab of the title buttons, the top edge steps down.
    QPainterPath ring = ShapedFrame::sides(w, h, i, 20, s, 38);
    ring.lineTo(w - e - 62, i);
    ring.lineTo(i + w - e - 85, i + 18);
    ring.lineTo(20, i + 18);
    ring.arcTo(QRectF(i, i + 18, s, s), 90, 90);
    ring.closeSubpath();
    return ring;
}

// Draws the same path twice under two clips that meet at HeaderHeight, first in flat grey and then
// with the gradient, so both parts share one outline.
void Shapedwindow::fillFrame(QPainter& painter, const QPainterPath& frame, int w, int h, bool maximized)
{
    const qreal e = dpiExtraSize();

    // Header.
    painter.setClipRect(QRect(0, 0, w, HeaderHeight));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(187, 187, 187));
    painter.drawPath(frame);

    if (!maximized) {
        QPainterPath highlight;
        // Runs one pixel inside the outline of framePath(), at 6.5 where that has 5.5. The half
        // coordinates centre the pen, 1 wide, on whole pixels.
        highlight.moveTo(w - 8.5, 8.5);
        highlight.arcTo(QRectF(w - 20.5, 6.5, 14, 14), 45, 45);
        highlight.lineTo(w - e - 61.5, 6.5);
        highlight.lineTo(w - e - 78.5, 24.5);
        highlight.lineTo(20.5, 24.5);
        highlight.arcTo(QRectF(6.5, 24.5, 14, 14), 90, 45);
        // strokePath() uses the pen passed to it, so the painter's own NoPen still holds when the
        // body is filled.
        painter.strokePath(highlight, outlinePen(QColor(221, 221, 221)));
    }

    // Body.
    painter.setClipRect(QRect(0, HeaderHeight, w, h));
    QLinearGradient body(QPointF(0, HeaderHeight), QPointF(0, h - 6));
    body.setColorAt(0, QColor(215, 215, 215));
    body.setColorAt(0.167, QColor(195, 195, 195));
    body.setColorAt(0.2, QColor(193, 193, 193));
    body.setColorAt(0.3, QColor(191, 191, 191));
    body.setColorAt(0.52, QColor(189, 189, 189));
    body.setColorAt(1, QColor(187, 187, 187));
    painter.setBrush(body);
    painter.drawPath(frame);
}

void Shapedwindow::paintEvent(QPaintEvent*)
{
    // Placed before painting, because the resize handler does nothing and the controls would
    // otherwise stay at their old places after a change of size.
    layoutControls(width(), height());
    const bool maximized = frame->isMaximized();
    frame->paint(
        [maximized](QPainter& painter, const QPainterPath& outline, int w, int h) {
            fillFrame(painter, outline, w, h, maximized);
        },
        resizeAllowed);
}

bool Shapedwindow::handleActive(Handle handle) const
{
    // A handle that is missing or disabled takes no part in the press tests, and its geometry is
    // then not read.
    return resizeHandles[handle] && resizeHandles[handle]->isEnabled();
}

void Shapedwindow::mousePressEvent(QMouseEvent* event)
{
    if (frame->isMaximized() || event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const int x = event->pos().x();
    const int y = event->pos().y();
    const QPoint global = event->globalPos();
    const auto geom = [this](Handle handle) { return resizeHandles[handle]->geometry(); };

    // Corners are tested before edges, because a press in a corner also meets the test of an edge.
    // In a window of 485 x 376 the bottom-right handle starts at 474, 365: a press at 480, 370
    // lies beyond the start of the bottom and right handles too, and only the order makes it a
    // corner resize. A mode still at -1 after the tests means a move.
    int mode = -1;
    const QPoint grip = frame->gripPosition();
    if (resizeHandles[HandleGrip] && resizeHandles[HandleGrip]->isVisible() && x >= grip.x() && y >= grip.y())
        mode = ResizeBottomRight;
    else if (handleActive(HandleBottomRight) && x >= geom(HandleBottomRight).x() && y >= geom(HandleBottomRight).y())
        mode = ResizeBottomRight;
    else if (handleActive(HandleBottomLeft) && x < geom(HandleBottomLeft).x() + geom(HandleBottomLeft).width()
             && y >= geom(HandleBottomLeft).y())
        mode = ResizeBottomLeft;
    else if (handleActive(HandleTopLeft) && x < geom(HandleTopLeft).x() + geom(HandleTopLeft).width()
             && y < geom(HandleTopLeft).y() + geom(HandleTopLeft).height())
        mode = ResizeTopLeft;
    else if (handleActive(HandleTopRight) && x >= geom(HandleTopRight).x()
             && y < geom(HandleTopRight).y() + geom(HandleTopRight).height())
        mode = ResizeTopRight;
    else if (handleActive(HandleBottom) && y >= geom(HandleBottom).y())
        mode = ResizeBottom;
    else if (handleActive(HandleRight) && x >= geom(HandleRight).x())
        mode = ResizeRight;
    else if (handleActive(HandleTop) && x < geom(HandleTop).x() + geom(HandleTop).width()
             && y < geom(HandleTop).y() + geom(HandleTop).height())
        mode = ResizeTop;
    else if (handleActive(HandleTabTop) && x >= geom(HandleTabTop).x()
             && y < geom(HandleTabTop).y() + (resizeHandles[HandleTop] ? geom(HandleTop).height() : 0))
        mode = ResizeTabTop;
    else if (handleActive(HandleLeft) && x < geom(HandleLeft).x() + geom(HandleLeft).width())
        mode = ResizeLeft;

    const QPoint corner = frameGeometry().topLeft();
    if (mode >= 0) {
        resizing = true;
        resizeMode = mode;
        sizeAtPress = size();
        // Also needed while resizing: when the top or left edge is dragged, the window's new
        // corner is the pointer less this offset.
        dragOffset = global - corner;
        pressGlobalPos = global;
        systemLog()->debug(QStringLiteral("onClick = %1 %2").arg(normalGeometry.width()).arg(normalGeometry.height()));
        logPoint(QStringLiteral("size %1").arg(QStringLiteral("Press.Resize.OrigSize")),
                 QPoint(sizeAtPress.width(), sizeAtPress.height()));
        logPoint(QStringLiteral("Press.Resize.DragPos"), pressGlobalPos);
    } else {
        dragOffset = global - corner;
        logPoint(QStringLiteral("Press.Move.DragPos"), dragOffset);
    }
    event->accept();
}

void Shapedwindow::mouseMoveEvent(QMouseEvent* event)
{
    // The move, resize and repaint below can bring in another mouse move before this one has
    // ended; the nested one is dropped.
    if (inMouseMove)
        return;
    inMouseMove = true;
    if (!frame->isMaximized() && (event->buttons() & Qt::LeftButton)) {
        const QPoint global = event->globalPos();
        const QPoint p = global - dragOffset;
        // The whole distance since the press, applied to sizeAtPress and not to the present size,
        // so clamping leaves no lasting error. From a width of 500, -40 gives 460 and is held at a
        // minimum of 483; back at -10 the width is 490.
        const QPoint v = global - pressGlobalPos;
        if (resizing) {
            logPoint(QStringLiteral("Move.Resize.Cursor"), v);
            QSize n = sizeAtPress;
            const QSize minimum = minimumSize();
            switch (resizeMode) {
            case ResizeBottomRight:
                n += QSize(v.x(), v.y());
                break;
            case ResizeBottomLeft:
                // Dragging the left edge 30 to the left makes the window 30 wider and moves it 30
                // left, which keeps the right edge still.
                n += QSize(-v.x(), v.y());
                // Without this test the width would stop at the minimum while the window went on
                // sliding after the pointer.
                if (n.width() >= minimum.width())
                    move(p.x(), y());
                break;
            case ResizeTopRight:
                n += QSize(v.x(), -v.y());
                if (n.height() >= minimum.height())
                    move(x(), p.y());
                break;
            case ResizeTopLeft:
                n += QSize(-v.x(), -v.y());
                // Each axis moves only while its own size is still allowed, so reaching the
                // minimum in one does not stop the other.
                if (n.width() >= minimum.width() && n.height() >= minimum.height())
                    move(p);
                else if (n.width() >= minimum.width())
                    move(p.x(), y());
                else if (n.height() >= minimum.height())
                    move(x(), p.y());
                break;
            case ResizeBottom:
                n += QSize(0, v.y());
                break;
            case ResizeRight:
                n += QSize(v.x(), 0);
                break;
            case ResizeTop:
            case ResizeTabTop:
                n += QSize(0, -v.y());
                if (n.height() >= minimum.height())
                    move(x(), p.y());
                break;
            case ResizeLeft:
                n += QSize(-v.x(), 0);
                if (n.width() >= minimum.width())
                    move(p.x(), y());
                break;
            default:
                break;
            }
            n = n.expandedTo(minimum).boundedTo(maximumSize());
            resize(n);
            // Only the size is taken over; the top-left corner of normalGeometry stays as it was.
            normalGeometry.setWidth(n.width());
            normalGeometry.setHeight(n.height());
            systemLog()->debug(QStringLiteral("RESIZE %1 %2").arg(n.width()).arg(n.height()));
            // Paints at once instead of at the next pass of the event loop, which also brings the
            // buttons and handles to the new edges during the drag.
            repaint();
        } else {
            logPoint(QStringLiteral("Move.Move.Cursor"), p);
            const QPoint before = pos();
            move(reachablePosition(p));
            // Compared with the real position, because reachablePosition() can hold the window
            // where it was, and then nothing has moved.
            if (pos() != before)
                movedByUser();
        }
    }
    event->accept();
    inMouseMove = false;
}

void Shapedwindow::mouseReleaseEvent(QMouseEvent* event)
{
    // resizeMode keeps its last value, so it has a meaning only while resizing is true.
    resizing = false;
    event->accept();
}

void Shapedwindow::showEvent(QShowEvent* event)
{
    // The event queue takes ownership and deletes the event. The low priority lets waiting events
    // of normal priority go first.
    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    QMainWindow::showEvent(event);
}

void Shapedwindow::resizeEvent(QResizeEvent*)
{
}

void Shapedwindow::changeEvent(QEvent* event)
{
    if (frame && event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Follows changes that come from the system. Entering or leaving the maximised state is
        // passed on to the frame; others, such as minimising from normal, only refresh the mask.
        if (windowState() & Qt::WindowMaximized)
            frame->setMaximized(true);
        else if (change->oldState() & Qt::WindowMaximized)
            frame->setMaximized(false);
        frame->refreshMask();
    }
    QMainWindow::changeEvent(event);
}

void Shapedwindow::showSPMaximized()
{
    // Ends a resize in progress, so that later mouse moves do not go on with it.
    resizing = false;
    if (resizeHandles[HandleGrip])
        resizeHandles[HandleGrip]->hide();
    frame->maximize(normalGeometry, maximizeButton, tr("Minimizar tamaño"));
}

void Shapedwindow::showSPNormal()
{
    // Set ahead of the flags, so that the native window is recreated from the normal geometry.
    setGeometry(normalGeometry);
    // Changing the flags recreates the native window with the state its
    // platform window still holds: without a window manager to confirm the
    // maximise, that is still maximised, and reported so later.
    if (QWindow* native = windowHandle())
        native->setWindowStates(native->windowStates() & ~Qt::WindowMaximized);
    // Changing the flags hides the window, so show() has to follow.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    show();
    frame->restore(normalGeometry, maximizeButton, tr("Maximizar"));
    // The screen that held normalGeometry may have gone or changed while the window was maximised.
    keepReachable();
    // Comes last, so that an override finds the window shown and at its final place.
    normalSizeRestored();
}

void Shapedwindow::slotChangeWindow()
{
    // Asks the frame, not Qt's window state, which can differ when no window manager confirms a
    // change.
    if (frame->isMaximized())
        showSPNormal();
    else
        showSPMaximized();
}

void Shapedwindow::normalSizeRestored()
{
}
