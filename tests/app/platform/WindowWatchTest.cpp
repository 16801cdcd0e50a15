// The watch of the window's thread: processor time the thread spends in
// event deliveries with no turn of its loop between them counts. Past the
// first bound the sources of work for pages from outside are named at once;
// past the second the program is ended, whoever's work it is. A thread whose
// loop keeps turning (a modal dialog's), one that waits, time outside any
// delivery and a process that was stopped count nothing.
#include "platform/OutsidePageVerdict.h"
#include "platform/WindowWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the calling thread for `msecs` of its own processor time: a stop
// does not shorten it.
void runFor(int msecs)
{
    const auto cpuMsecs = [] {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
    };
    const long long until = cpuMsecs() + msecs;
    while (cpuMsecs() < until) {
    }
}

// Holds the window with work for `source` until the verdict names it last.
bool holdUntilNamed(const QString& verdict, const char* source)
{
    OutsidePageVerdict::setSources(source);
    const WindowWatch::Delivery delivery;
    const WindowWatch::Work work;
    QElapsedTimer held;
    held.start();
    while (!contents(verdict).endsWith(source) && held.elapsed() < 30000)
        runFor(5);
    return contents(verdict).endsWith(source);
}

} // namespace

TEST(WindowWatch, NamesTheSourcesOfWorkThatHoldsTheWindowAndEndsItPastTheSecondBound)
{
    const WindowWatch::Bounds bounds { 300, 1200 };
    enum Until { Verdict, End, Time };
    enum Held { OneDelivery, BackToBack, Turning, Waiting, OutsideDeliveries };
    const struct {
        const char* name;
        bool sources;
        bool engineWork;
        Held held;
        Until until;
        bool verdict;
        bool ended;
    } rows[] = {
        { "held past the first bound", true, true, OneDelivery, Verdict, true, false },
        { "held past the second bound", true, true, OneDelivery, End, true, true },
        { "deliveries back to back (replies that came together)", true, true, BackToBack, End, true, true },
        { "its loop turning all along (a modal dialog)", true, true, Turning, Time, false, false },
        { "a delivery that waits", true, true, Waiting, Time, false, false },
        { "busy outside any delivery", true, true, OutsideDeliveries, Time, false, false },
        { "held by the program's own work", true, false, OneDelivery, End, false, true },
        { "held with no source from outside", false, true, OneDelivery, End, false, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString verdict = folder.filePath("verdict");
        ASSERT_TRUE(OutsidePageVerdict::open(verdict));
        OutsidePageVerdict::setSources(row.sources ? QByteArray("http://ads.example\n") : QByteArray());
        std::atomic<bool> ended { false };
        {
            WindowWatch watch(bounds, [&ended] { ended = true; });
            std::optional<WindowWatch::Work> work;
            if (row.engineWork)
                work.emplace();
            QElapsedTimer held;
            held.start();
            const auto done = [&] {
                if (row.until == Verdict)
                    return !contents(verdict).isEmpty();
                if (row.until == End)
                    return ended.load();
                return held.elapsed() >= 3 * bounds.endMsecs / 2;
            };
            std::optional<WindowWatch::Delivery> delivery;
            if (row.held == OneDelivery || row.held == Turning || row.held == Waiting)
                delivery.emplace();
            while (!done() && held.elapsed() < 30000) {
                if (row.held == Waiting) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    continue;
                }
                if (row.held == BackToBack) {
                    const WindowWatch::Delivery one;
                    runFor(20);
                    continue;
                }
                if (row.held == Turning)
                    WindowWatch::turned();
                runFor(20);
            }
            delivery.reset();
            const QByteArray named = contents(verdict);
            EXPECT_EQ(!named.isEmpty(), row.verdict) << named.constData();
            if (row.verdict) {
                EXPECT_TRUE(named.startsWith("froze ")) << named.constData();
                EXPECT_TRUE(named.endsWith("\nhttp://ads.example\n")) << named.constData();
                EXPECT_GE(held.elapsed(), bounds.freezeMsecs);
            }
            if (row.until == Verdict) {
                EXPECT_LT(held.elapsed(), bounds.endMsecs);
            }
            EXPECT_EQ(ended.load(), row.ended);
            if (row.ended) {
                EXPECT_GE(held.elapsed(), bounds.endMsecs);
            }
        }
        OutsidePageVerdict::setSources(QByteArray());
        OutsidePageVerdict::close();
    }
}

// After a verdict the window's thread is told once, and work that holds it
// again is named again.
TEST(WindowWatch, TellsTheWindowOfEachVerdictOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString verdict = folder.filePath("verdict");
    ASSERT_TRUE(OutsidePageVerdict::open(verdict));
    WindowWatch watch({ 200, 60000 }, [] {});
    for (const char* source : { "http://one.example\n", "http://two.example\n" }) {
        SCOPED_TRACE(source);
        EXPECT_TRUE(holdUntilNamed(verdict, source));
        // The window's loop turns again.
        WindowWatch::turned();
        EXPECT_TRUE(QTest::qWaitFor([&watch] { return watch.takeFrozen(); }, 5000));
        EXPECT_FALSE(watch.takeFrozen());
    }
    OutsidePageVerdict::setSources(QByteArray());
    OutsidePageVerdict::close();
}

// Two short freezes of one run, each past the bound that keeps a verdict
// for the next start alone and short of the one that tells the window: the
// file names the sources of both, for neither comes back at the next start.
TEST(WindowWatch, KeepsTheVerdictsOfEveryShortFreezeOfARun)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString verdict = folder.filePath("verdict");
    ASSERT_TRUE(OutsidePageVerdict::open(verdict));
    WindowWatch::Bounds bounds;
    bounds.holdMsecs = 200;
    bounds.freezeMsecs = 60000;
    bounds.endMsecs = 120000;
    WindowWatch watch(bounds, [] {});
    for (const char* source : { "http://one.example\n", "http://two.example\n" }) {
        SCOPED_TRACE(source);
        EXPECT_TRUE(holdUntilNamed(verdict, source));
        // The loop turns: the watch sees it before it counts the next
        // freeze, whenever it looks.
        WindowWatch::turned();
    }
    const QByteArray file = contents(verdict);
    EXPECT_TRUE(file.startsWith("froze ")) << file.toStdString();
    EXPECT_TRUE(file.endsWith("\nhttp://one.example\nhttp://two.example\n")) << file.toStdString();
    EXPECT_FALSE(watch.takeFrozen()) << "a short freeze told the window";
    OutsidePageVerdict::setSources(QByteArray());
    OutsidePageVerdict::close();
}

// A process stopped (SIGSTOP, Ctrl-Z, a debugger) while the engine works
// for an outside page did not hold its window: once continued, the time it
// stood still is not counted, and nothing is named or ended.
TEST(WindowWatch, CountsNoTimeWhileTheProcessIsStopped)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString verdict = folder.filePath("verdict");
    ASSERT_TRUE(OutsidePageVerdict::open(verdict));
    OutsidePageVerdict::setSources("http://ads.example\n");
    const WindowWatch::Bounds bounds { 3000, 60000 };
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        WindowWatch watch(bounds, [] { _exit(3); });
        {
            const WindowWatch::Delivery delivery;
            const WindowWatch::Work work;
            runFor(100);
            raise(SIGSTOP);
            // The watch looks at the window again while it is still held.
            runFor(300);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status));
    // The stop itself, longer than the first bound.
    std::this_thread::sleep_for(std::chrono::milliseconds(bounds.freezeMsecs + 2000));
    kill(child, SIGCONT);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(contents(verdict), QByteArray());
    OutsidePageVerdict::setSources(QByteArray());
    OutsidePageVerdict::close();
}

// On the window's thread of an application, the turns of its loop are
// marked by themselves: work in a nested loop (a modal dialog's) is not
// counted. After a verdict, the window is told once as it answers again.
TEST(WindowWatch, TellsTheWindowOnceAsItAnswersAgain)
{
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "app_platform_tests";
        static char* argv[] = { name, nullptr };
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString verdict = folder.filePath("verdict");
    ASSERT_TRUE(OutsidePageVerdict::open(verdict));
    OutsidePageVerdict::setSources("http://ads.example\n");
    int answered = 0;
    {
        WindowWatch watch({ 300, 60000 }, [] {}, [&answered] { ++answered; });
        {
            // Busy in a nested loop that keeps turning.
            const WindowWatch::Delivery delivery;
            const WindowWatch::Work work;
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < 3 * 300) {
                QCoreApplication::processEvents();
                runFor(10);
            }
            EXPECT_TRUE(contents(verdict).isEmpty());
        }
        EXPECT_EQ(answered, 0);

        {
            // The window's thread held, its events not run.
            const WindowWatch::Delivery delivery;
            const WindowWatch::Work work;
            QElapsedTimer held;
            held.start();
            while (contents(verdict).isEmpty() && held.elapsed() < 30000)
                runFor(20);
        }
        EXPECT_TRUE(contents(verdict).startsWith("froze ")) << contents(verdict).constData();
        EXPECT_TRUE(QTest::qWaitFor([&answered] { return answered > 0; }, 30000));
        QTest::qWait(100);
        EXPECT_EQ(answered, 1);
    }
    OutsidePageVerdict::setSources(QByteArray());
    OutsidePageVerdict::close();
}

// The script watchdog reads outside a delivery as idle only where the
// application marks its deliveries: under a plain application, whose notify
// marks none, the watch says it marks nothing until a delivery is marked on
// the window's thread.
TEST(WindowWatch, MarksDeliveriesOnlyOnceTheWindowsThreadMarkedOne)
{
    const auto markedElsewhere = [] {
        std::thread([] { const WindowWatch::Delivery delivery; }).join();
    };
    const auto markedHere = [] { const WindowWatch::Delivery delivery; };
    const struct {
        const char* name;
        std::function<void()> before;
        std::function<void()> during;
        bool marks;
    } rows[] = {
        { "none marked", {}, {}, false },
        { "marked before the watch", markedHere, {}, false },
        { "marked on another thread", {}, markedElsewhere, false },
        { "marked on the window's thread", {}, markedHere, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.before)
            row.before();
        {
            WindowWatch watch({ 60000, 60000 }, [] {});
            if (row.during)
                row.during();
            EXPECT_EQ(WindowWatch::marksDeliveries(), row.marks);
        }
        EXPECT_FALSE(WindowWatch::marksDeliveries());
    }
}
