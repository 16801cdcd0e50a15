// The watch of the window's thread: work for pages from outside that holds
// the thread past the first bound has its sources named at once; past the
// second the program is ended. A thread that keeps answering (a modal
// dialog's loop), work that is not the engine's for an outside page, and a
// window with no source from outside at work are left alone.
#include "platform/OutsidePageVerdict.h"
#include "platform/WindowWatch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
