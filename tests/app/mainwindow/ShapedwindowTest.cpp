/*
 * Drives a frameless window through synthetic mouse events and checks its geometry, its painted
 * frame and its mask. TestWindow supplies the buttons and resize handles that Shapedwindow works
 * with and opens up some protected members. The paint lays out the handles, so most tests start
 * with showAt(), which forces one, and then call drag(), which sends a press, a move and a
 * release. The last test switches the shared CompositorWatch to compare the masked frame with the
 * one that has a shadow.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "mainwindow/QCustomMainMenu.h"
#include "mainwindow/Shapedwindow.h"
#include "platform/CompositorWatch.h"

namespace {

// A window as the main window makes it: title and menu buttons and the ten
// handles, enabled and shown.
class TestWindow : public Shapedwindow
{
public:
    // The widgets are children of the window, so Qt deletes them with it. They get no geometry
    // here; the paint places them.
    TestWindow()
    {
        closeButton = new QPushButton(this);
        maximizeButton = new QPushButton(this);
        minimizeButton = new QPushButton(this);
        menuButton = new QPushButton(this);
        menuButtonPressed = new QPushButton(this);
        // Taken by reference to the pointer, so the loop fills the array of the base class and not
        // a local copy.
        for (QWidget*& handle : resizeHandles) {
            handle = new QWidget(this);
            handle->setEnabled(true);
            handle->show();
        }
    }

    // Both states change together, so a switched-off handle is disabled and hidden at once.
    void setHandlesEnabled(bool enabled)
    {
        for (QWidget* handle : resizeHandles) {
            handle->setEnabled(enabled);
            handle->setVisible(enabled);
        }
    }

    QWidget* handle(int index) const { return resizeHandles[index]; }
    // The size the window goes back to after being maximised, as last recorded by the base class.
    QRect storedNormalGeometry() const { return normalGeometry; }
    QPushButton* maximizeControl() const { return maximizeButton; }
    void makeReachable() { keepReachable(); }
    // Counts the calls of the normalSizeRestored() hook, which is expected on restoring and not on
    // maximising.
    int restoredCalls = 0;

protected:
    void normalSizeRestored() override { ++restoredCalls; }
};

void send(QWidget* window, QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons,
          Qt::MouseButton button = Qt::NoButton)
{
    // Mapped anew for each event, because the window may have moved since the last one. The event
    // is then delivered directly to the window, even where a handle lies under the point, and is
    // handled before sendEvent() returns.
    const QPointF local = window->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

// Presses at a point of the window, drags by `delta` and releases there.
void drag(TestWindow& window, const QPoint& local, const QPoint& delta)
{
    // Fixed in screen coordinates before the press. Computed again after the move, it would
    // include the distance the window has already travelled. The release comes at the same point
    // as the move, so it adds no distance.
    const QPoint start = window.mapToGlobal(local);
    send(&window, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(&window, QEvent::MouseMove, start + delta, Qt::LeftButton);
    send(&window, QEvent::MouseButtonRelease, start + delta, Qt::NoButton, Qt::LeftButton);
}

void showAt(TestWindow& window, const QRect& geometry)
{
    // Set before showing and again once the window is exposed, since a window manager may place a
    // new window elsewhere.
    window.setGeometry(geometry);
    window.show();
    // A failure here leaves this helper only; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setGeometry(geometry);
    window.repaint();   // the handles are laid out when the frame is painted
    QApplication::processEvents();
}

// Larger than the minimum of 483 x 374, so the window can shrink as well as grow.
const QRect Start(50, 50, 600, 500);

} // namespace

TEST(ShapedwindowTest, ConstructionFlagsAndSizes)
{
    TestWindow window;
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window.sizeHint(), QSize(485, 376));
    EXPECT_EQ(window.minimumSize(), QSize(483, 374));
    EXPECT_FALSE(window.isShapedMaximized());
    // Before the first paint the grip is parked at this far point, where no press can reach it.
    EXPECT_EQ(window.gripPosition(), QPoint(999999, 999999));
}

TEST(ShapedwindowTest, ControlsAndHandlesAreLaidOutByThePaint)
{
    TestWindow window;
    showAt(window, Start);
    const int w = Start.width();
    const int h = Start.height();
    // For the 600 x 500 window this is x 556, and the grip below starts at 575, 475. Both are
    // measured from the right edge and have to follow it when the width changes.
    EXPECT_EQ(window.maximizeControl()->geometry(), QRect(w - 44, 10, 16, 16));
    // The grip picture is 12 x 12.
    EXPECT_EQ(window.gripPosition(), QPoint(w - 12 - 13, h - 12 - 13));
    // The top edge has two levels: a raised tab at the right, with its handle at y 1, and the
    // lower header to its left, with its handle at y 18. That is why Top stops short of the right
    // side and TabTop covers the rest. The grip is the tenth handle and is checked through
    // gripPosition() above.
    const struct {
        int handle;
        QRect geometry;
    } handles[] = {
        { Shapedwindow::HandleBottom, QRect(11, h - 11, w - 32, 10) },
        { Shapedwindow::HandleRight, QRect(w - 11, 11, 10, h - 32) },
        { Shapedwindow::HandleLeft, QRect(1, 29, 10, h - 34) },
        { Shapedwindow::HandleTop, QRect(1, 18, w - 74, 10) },
        { Shapedwindow::HandleTabTop, QRect(w - 59, 1, 42, 10) },
        { Shapedwindow::HandleTopLeft, QRect(0, 18, 10, 10) },
        { Shapedwindow::HandleTopRight, QRect(w - 11, 0, 10, 10) },
        { Shapedwindow::HandleBottomLeft, QRect(0, h - 11, 10, 10) },
        { Shapedwindow::HandleBottomRight, QRect(w - 11, h - 11, 10, 10) },
    };
    for (const auto& hd : handles) {
        SCOPED_TRACE(hd.handle);
        EXPECT_EQ(window.handle(hd.handle)->geometry(), hd.geometry);
    }
    // The painted frame: transparent outside, grey header and body inside.
    const QImage image = window.grab().toImage();
    // This point lies above the lower header and left of the tab, so nothing is painted there.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_EQ(QColor(image.pixel(100, 35)), QColor(187, 187, 187));
    EXPECT_GT(qAlpha(image.pixel(300, 250)), 250);
}

TEST(ShapedwindowTest, DragsMoveAndResizeTheWindow)
{
    // Pulling a left or top edge has to keep the opposite one in place: 30 to the left gives x 20
    // and width 630, so the right edge stays at 650. Width and height are limited separately. In
    // the narrow top-left case 600 - 201 = 399 falls below 483, so the width becomes 483 and x
    // stays 50, while the top still moves from 50 to 41 and the height grows to 509.
    const struct {
        const char* name;
        QPoint press;   // in window coordinates of the 600 x 500 window
        QPoint delta;
        int mode;       // -1 for a move
        QRect expected;
    } cases[] = {
        { "move from the body", { 300, 200 }, { 15, 25 }, -1, { 65, 75, 600, 500 } },
        { "grip", { 595, 495 }, { 30, 21 }, Shapedwindow::ResizeBottomRight, { 50, 50, 630, 521 } },
        { "bottom", { 300, 495 }, { 0, 24 }, Shapedwindow::ResizeBottom, { 50, 50, 600, 524 } },
        { "right", { 595, 200 }, { 39, 0 }, Shapedwindow::ResizeRight, { 50, 50, 639, 500 } },
        { "left", { 5, 200 }, { -30, 0 }, Shapedwindow::ResizeLeft, { 20, 50, 630, 500 } },
        { "top", { 300, 20 }, { 0, -21 }, Shapedwindow::ResizeTop, { 50, 29, 600, 521 } },
        { "tab top", { 560, 5 }, { 0, -9 }, Shapedwindow::ResizeTabTop, { 50, 41, 600, 509 } },
        { "top-left", { 5, 20 }, { -12, -9 }, Shapedwindow::ResizeTopLeft, { 38, 41, 612, 509 } },
        { "top-right", { 595, 5 }, { 9, -12 }, Shapedwindow::ResizeTopRight, { 50, 38, 609, 512 } },
        { "bottom-left", { 5, 495 }, { -15, 6 }, Shapedwindow::ResizeBottomLeft, { 35, 50, 615, 506 } },
        { "top-left narrower than the minimum keeps the left edge but follows the top",
          { 5, 20 }, { 201, -9 }, Shapedwindow::ResizeTopLeft, { 50, 41, 483, 509 } },
        { "bottom-right smaller than the minimum stops at it",
          { 595, 495 }, { -300, -300 }, Shapedwindow::ResizeBottomRight, { 50, 50, 483, 374 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, since the press points hold for the starting size only.
        TestWindow window;
        showAt(window, Start);
        drag(window, c.press, c.delta);
        EXPECT_EQ(window.geometry(), c.expected);
        EXPECT_FALSE(window.isResizing());
        // A move has no resize mode to compare, so these checks are left to the resize cases.
        if (c.mode >= 0) {
            EXPECT_EQ(window.currentResizeMode(), c.mode);
            // A finished resize has to be recorded at once, as restoring from maximised relies on
            // this size.
            EXPECT_EQ(window.storedNormalGeometry().size(), c.expected.size());
        }
    }
}

TEST(ShapedwindowTest, DisabledHandlesMakeEveryPressAMove)
{
    TestWindow window;
    showAt(window, Start);
    window.setHandlesEnabled(false);
    window.repaint();
    // The points lie on a corner, the top-left, the bottom and the left edge, which would each
    // resize with the handles on. The window is not put back in between, so each drag is measured
    // from its own start.
    for (const QPoint& press : { QPoint(595, 495), QPoint(5, 20), QPoint(300, 495), QPoint(5, 200) }) {
        const QPoint before = window.pos();
        drag(window, press, QPoint(4, 6));
        EXPECT_EQ(window.pos(), before + QPoint(4, 6));
        EXPECT_EQ(window.size(), Start.size());
    }
}

TEST(ShapedwindowTest, PressBeforeTheFirstPaintCannotHitTheGrip)
{
    TestWindow window;
    // Hides and disables all handles, after which the grip alone is shown again. Any resize could
    // then come from the grip only.
    window.setHandlesEnabled(false);
    window.handle(Shapedwindow::HandleGrip)->show();
    window.setGeometry(Start);
    window.show();   // no paint has run yet: the grip's origin is still far away
    ASSERT_EQ(window.gripPosition(), QPoint(999999, 999999));
    drag(window, QPoint(595, 495), QPoint(10, 10));
    // The size is unchanged and the position shifted by 10, 10: the press in the corner was taken
    // as a move.
    EXPECT_EQ(window.geometry(), Start.translated(10, 10));
}

TEST(ShapedwindowTest, MaximiseFillsTheWorkAreaAndRestoreReturns)
{
    TestWindow window;
    showAt(window, Start);
    // A resize drag before maximising is remembered too.
    drag(window, QPoint(595, 495), QPoint(20, 10));
    // Taken after the drag, so restoring has to return to 620 x 510 and not to the size the window
    // was first shown with.
    const QRect before = window.geometry();
    ASSERT_EQ(before.size(), QSize(620, 510));

    // The same slot works both ways: this call maximises and the second one below restores.
    window.slotChangeWindow();
    QApplication::processEvents();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(window.isShapedMaximized());
    EXPECT_EQ(window.geometry(), area);
    EXPECT_FALSE(window.handle(Shapedwindow::HandleGrip)->isVisible());
    // The button keeps its place but now offers the opposite action, so its tooltip and picture
    // have to change with the state.
    EXPECT_EQ(window.maximizeControl()->toolTip(), QString::fromUtf8("Minimizar tamaño"));
    EXPECT_TRUE(window.maximizeControl()->styleSheet().contains("restore.png"));

    // Presses and drags do nothing while maximised.
    drag(window, QPoint(300, 300), QPoint(40, 40));
    EXPECT_EQ(window.geometry(), area);
    window.repaint();   // the maximised frame paints without the grip

    window.slotChangeWindow();
    QApplication::processEvents();
    EXPECT_FALSE(window.isShapedMaximized());
    EXPECT_EQ(window.geometry(), before);
    // Exactly one call after a full round trip, so maximising did not trigger the hook.
    EXPECT_EQ(window.restoredCalls, 1);
    EXPECT_EQ(window.maximizeControl()->toolTip(), QString("Maximizar"));
    EXPECT_TRUE(window.maximizeControl()->styleSheet().contains("maximize.png"));
    // The restored window has lost the minimise and maximise hints.
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
}

TEST(ShapedwindowTest, WindowStaysReachable)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TestWindow window;
    showAt(window, Start);

    // Dragged far beyond every screen: the header stays on one.
    drag(window, QPoint(300, 200), QPoint(100000, 100000));
    // The header is the top 46 pixels across the full width, the part a user can grab. At least 64
    // x 20 of it has to remain in the work area; the rest of the window may lie outside.
    QRect header(window.pos(), QSize(window.width(), 46));
    EXPECT_GE(area.intersected(header).width(), 64);
    EXPECT_GE(area.intersected(header).height(), 20);
    // Starts from wherever the first drag was stopped, and goes far enough to pass the opposite
    // corner of the screen.
    drag(window, QPoint(300, 200), QPoint(-200000, -200000));
    header = QRect(window.pos(), QSize(window.width(), 46));
    EXPECT_GE(area.intersected(header).width(), 64);
    EXPECT_GE(area.intersected(header).height(), 20);

    // A drag that leaves enough of the header on a screen is followed as it is.
    window.move(area.topLeft() + QPoint(10, 10));
    // Puts the left edge 390 pixels before the right end of the work area. That is well over 64,
    // so the position must not be corrected at all.
    drag(window, QPoint(300, 200), QPoint(area.width() - 400, 0));
    EXPECT_EQ(window.pos(), area.topLeft() + QPoint(10 + area.width() - 400, 10));

    // The screen it was on went away (it is now somewhere no screen shows).
    window.move(-5000, 9000);
    // move() alone applies no limit, so the window stays out of sight until this call brings it
    // back.
    window.makeReachable();
    header = QRect(window.pos(), QSize(window.width(), 46));
    EXPECT_GE(area.intersected(header).width(), 64);
    EXPECT_GE(area.intersected(header).height(), 20);

    // A maximised window is fitted to the work area again.
    window.slotChangeWindow();
    // Here an overlap of the header is not enough: a maximised window has to cover the work area
    // exactly.
    window.setGeometry(QRect(3000, 3000, 700, 500));
    window.makeReachable();
    EXPECT_EQ(window.geometry(), area);
}

namespace {

// The pixels of `region` in `image` that are not fully opaque.
int seeThroughPixels(const QImage& image, const QRegion& region)
{
    // Gives 0 for an empty region too, so a result of 0 says something only once the region is
    // known to hold points.
    int count = 0;
    for (const QRect& rect : region) {
        // QRect counts its bottom and right as part of the rectangle, hence the <= in both loops.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += qAlpha(image.pixel(x, y)) != 255;
    }
    return count;
}

TEST(ShapedwindowTest, WithoutACompositorTheWindowAndMenuAreCutToTheirFrames)
{
    TestWindow window;
    showAt(window, Start);
    QCustomMainMenu menu(false, nullptr);
    menu.resize(147, 300);
    menu.show();
    const int w = window.width();
    const int mw = menu.width();
    const int mh = menu.height();

    // One watch serves the whole process, so this reaches the window and the menu that are already
    // on screen. The test ends with it set to true again.
    CompositorWatch::instance()->setRunning(false);
    // The points sit close to the border on both sides. At height 100 the window's frame begins
    // between x 2, which is cut away, and x 5, which is kept. The menu keeps the middle of its
    // edges and loses its corners.
    const struct {
        const char* name;
        QWidget* widget;
        QPoint inside[3];
        QPoint outside[3];
    } rows[] = {
        // The header's raised tab at the top right; the lower header to its left.
        { "window", &window, { QPoint(w - 40, 8), QPoint(5, 100), QPoint(300, 24) },
          { QPoint(2, 100), QPoint(100, 10), QPoint(w - 2, 3) } },
        { "menu", &menu, { QPoint(mw / 2, 0), QPoint(0, mh / 2), QPoint(mw - 1, mh / 2) },
          { QPoint(0, 0), QPoint(mw - 1, 0), QPoint(mw - 1, mh - 1) } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QRegion mask = row.widget->mask();
        for (const QPoint& point : row.inside)
            EXPECT_TRUE(mask.contains(point)) << point.x() << "," << point.y();
        for (const QPoint& point : row.outside)
            EXPECT_FALSE(mask.contains(point)) << point.x() << "," << point.y();
        // Without a compositor a half-transparent pixel has nothing to blend with, so whatever the
        // mask keeps has to be painted fully opaque.
        EXPECT_EQ(seeThroughPixels(row.widget->grab().toImage(), mask), 0);
    }
    // Maximised, the window is a plain rectangle; restored, its frame again.
    window.slotChangeWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window.isShapedMaximized());
    // A maximised window fills a plain rectangle, so the mask has to cover all of it, including
    // the corners cut away before.
    EXPECT_EQ(window.mask(), QRegion(window.rect()));
    EXPECT_EQ(seeThroughPixels(window.grab().toImage(), window.mask()), 0);
    window.slotChangeWindow();
    QApplication::processEvents();
    ASSERT_FALSE(window.isShapedMaximized());
    EXPECT_FALSE(window.mask().contains(QPoint(2, 100)));

    // A compositing manager starts: no mask, the shadow is painted again.
    CompositorWatch::instance()->setRunning(true);
    // An empty region is how Qt reports that a widget has no mask.
    EXPECT_TRUE(window.mask().isEmpty());
    EXPECT_TRUE(menu.mask().isEmpty());
    const QImage image = window.grab().toImage();
    // Between the cut point at x 2 and the frame at x 5: partly transparent again, which is what
    // the shadow looks like.
    EXPECT_GT(qAlpha(image.pixel(3, 100)), 0);
    EXPECT_LT(qAlpha(image.pixel(3, 100)), 255);
}

} // namespace
