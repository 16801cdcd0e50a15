// The watch of the window's thread: work for pages from outside that holds
// the thread past the first bound has its sources named at once; past the
// second the program is ended. A thread that keeps answering (a modal
// dialog's loop), work that is not the engine's for an outside page, and a
// window with no source from outside at work are left alone, and so is
// a process that was stopped.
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

} // namespace

TEST(WindowWatch, NamesTheSourcesOfWorkThatHoldsTheWindowAndEndsItPastTheSecondBound)
{
    const WindowWatch::Bounds bounds { 300, 1200 };
    enum Until { Verdict, End, Time };
    const struct {
        const char* name;
        bool sources;
        bool engineWork;
        bool answering;
        Until until;
        bool verdict;
        bool ended;
    } rows[] = {
        { "held past the first bound", true, true, false, Verdict, true, false },
        { "held past the second bound", true, true, false, End, true, true },
        { "answering all along (a modal dialog)", true, true, true, Time, false, false },
        { "held by the program's own work", true, false, false, Time, false, false },
        { "held with no source from outside", false, true, false, Time, false, false },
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
            // The window's thread held, or answering its events (pinging).
            while (!done() && held.elapsed() < 30000) {
                if (row.answering)
                    watch.ping();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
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
        OutsidePageVerdict::setSources(source);
        {
            WindowWatch::Work work;
            QElapsedTimer held;
            held.start();
            while (!contents(verdict).endsWith(source) && held.elapsed() < 30000)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(contents(verdict).endsWith(source));
        watch.ping();
        EXPECT_TRUE(QTest::qWaitFor([&watch] { return watch.takeFrozen(); }, 5000));
        EXPECT_FALSE(watch.takeFrozen());
    }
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
            WindowWatch::Work work;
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

// On the window's thread of an application, the watch pings by itself
// while work is marked, and only then: an idle window is not woken for it.
// After a verdict, the window is told once as it answers again.
TEST(WindowWatch, PingsByItselfOnlyWhileWorkIsMarked)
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
        EXPECT_FALSE(watch.pinging());
        QTest::qWait(0);
        EXPECT_FALSE(watch.pinging());
        {
            // Work in a nested event loop (a modal dialog's): the watch's
            // own pings keep it from being counted.
            WindowWatch::Work work;
            EXPECT_TRUE(watch.pinging());
            QTest::qWait(3 * 300);
            EXPECT_TRUE(contents(verdict).isEmpty());
        }
        EXPECT_TRUE(QTest::qWaitFor([&watch] { return !watch.pinging(); }, 30000));
        EXPECT_EQ(answered, 0);

        {
            // The window's thread held, its events not run.
            WindowWatch::Work work;
            QElapsedTimer held;
            held.start();
            while (contents(verdict).isEmpty() && held.elapsed() < 30000)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(contents(verdict).startsWith("froze ")) << contents(verdict).constData();
        EXPECT_TRUE(QTest::qWaitFor([&answered] { return answered > 0; }, 30000));
        EXPECT_TRUE(QTest::qWaitFor([&watch] { return !watch.pinging(); }, 30000));
        EXPECT_EQ(answered, 1);
    }
    OutsidePageVerdict::setSources(QByteArray());
    OutsidePageVerdict::close();
}
