// The compositing manager's selection followed on a private X server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <X11/Xlib.h>

#include "X11Session.h"
#include "platform/CompositorWatch.h"

namespace {

// A stand-in compositing manager: a client that owns _NET_WM_CM_S0 while it
// runs, as a real one does.
class FakeCompositor
{
public:
    explicit FakeCompositor(const QByteArray& display)
    {
        connection = XOpenDisplay(display.constData());
        if (!connection)
            return;
        owner = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(connection, XInternAtom(connection, "_NET_WM_CM_S0", False), owner, CurrentTime);
        XSync(connection, False);
    }
    ~FakeCompositor() { stop(); }
    bool started() const { return connection != nullptr; }
    // The manager's window goes away, then its connection.
    void stop()
    {
        if (!connection)
            return;
        XDestroyWindow(connection, owner);
        XCloseDisplay(connection);
        connection = nullptr;
    }

private:
    Display* connection = nullptr;
    Window owner = 0;
};

TEST(CompositorWatchTest, FollowsTheOwnerOfTheCompositingSelection)
{
    const std::string missing = X11Session::missingTools(false, false);
    if (!missing.empty())
        GTEST_SKIP() << "missing: " << missing;
    int argc = 1;
    char name[] = "compositor_watch_test";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    X11Session session;
    ASSERT_TRUE(session.start(false));
    const QByteArray display = qgetenv("DISPLAY");

    CompositorWatch watch(display);
    EXPECT_FALSE(watch.isRunning());
    QSignalSpy changes(&watch, &CompositorWatch::runningChanged);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto compositor = std::make_unique<FakeCompositor>(display);
        ASSERT_TRUE(compositor->started());
        ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isRunning(); }, 30000));
        // A watch made while a manager runs knows it at once.
        EXPECT_TRUE(CompositorWatch(display).isRunning());
        compositor.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.isRunning(); }, 30000));
    }
    ASSERT_EQ(changes.size(), 4);
    EXPECT_EQ(changes.at(0).at(0).toBool(), true);
    EXPECT_EQ(changes.at(1).at(0).toBool(), false);

    // Without an X display there is nothing to watch: translucency works.
    EXPECT_TRUE(CompositorWatch(QByteArray()).isRunning());
}

} // namespace
