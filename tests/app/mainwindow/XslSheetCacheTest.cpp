/*
 * Drives the sheet cache from one or two threads with made-up sheets and compile functions, so no
 * XSLT is compiled and the tests decide when a compile ends. A compile that can be held open shows
 * what a second asker does meanwhile: wait for it, or give up. A last test asks on one thread,
 * with room for two entries, to show what is kept and what goes. The checks rest on pointer
 * equality and on how often a compile was started.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "mainwindow/XslSheetCache.h"
#include "mainwindow/XslTransform.h"

namespace {

// A stand-in for a compiled sheet: the cache only keeps and hands it on.
XslSheetCache::Sheet fakeSheet()
{
    // The pointer is an int in disguise, so it must not be read as a style sheet. The deleter
    // casts it back to free it as the type it was made with.
    return XslSheetCache::Sheet(reinterpret_cast<_xsltStylesheet*>(new int(0)),
                                [](_xsltStylesheet* sheet) { delete reinterpret_cast<int*>(sheet); });
}

// A compile that holds until it is let go.
class HeldCompile
{
public:
    // Handed over through std::ref, since the mutex makes this object impossible to copy. The wait
    // gives up the mutex, so hasStarted() and release() can get in while the compile is held.
    XslSheetCache::Sheet operator()(QString&)
    {
        std::unique_lock<std::mutex> lock(mutex);
        started = true;
        released.wait(lock, [this] { return letGo; });
        return sheet;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        letGo = true;
        released.notify_all();
    }
    bool hasStarted()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return started;
    }

    const XslSheetCache::Sheet sheet = fakeSheet();

private:
    std::mutex mutex;
    std::condition_variable released;
    bool started = false;
    bool letGo = false;
};

// ADD_FAILURE marks the test failed and goes on, so this also works in a function that returns a
// value and on another thread.
const auto noCompile = [](QString&) -> XslSheetCache::Sheet {
    ADD_FAILURE() << "compiled a second time";
    return nullptr;
};
// The cache's question whether to go on waiting: true waits on, false gives up.
const auto waitOn = [] { return true; };

TEST(XslSheetCacheTest, ASecondAskerWaitsForTheCompileInsteadOfStartingOne)
{
    XslSheetCache cache;
    HeldCompile held;
    XslSheetCache::Sheet first;
    XslSheetCache::Sheet second;
    std::atomic_int waits(0);
    std::thread compiling([&] {
        QString why;
        first = cache.sheet("sheet", XslLimits(), std::ref(held), waitOn, why);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.hasStarted(); }, 30000));
    std::thread waiting([&] {
        QString why;
        // Answers true each time and counts the questions; a count above one shows that this asker
        // was still waiting after its first.
        second = cache.sheet("sheet", XslLimits(), noCompile, [&waits] { return ++waits > 0; }, why);
    });
    // It waits while the compile runs, then takes its sheet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return waits > 1; }, 30000));
    held.release();
    compiling.join();
    waiting.join();
    EXPECT_EQ(cache.compiles(), 1);
    EXPECT_EQ(first, held.sheet);
    EXPECT_EQ(second, held.sheet);
    // And the next asker takes the kept one at once.
    QString why;
    EXPECT_EQ(cache.sheet("sheet", XslLimits(), noCompile, waitOn, why), held.sheet);
    EXPECT_EQ(cache.compiles(), 1);
}

TEST(XslSheetCacheTest, AnAskerThatGivesUpReturnsWhileTheCompileGoesOn)
{
    XslSheetCache cache;
    HeldCompile held;
    std::thread compiling([&] {
        QString why;
        cache.sheet("sheet", XslLimits(), std::ref(held), waitOn, why);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.hasStarted(); }, 30000));
    // Starts with a text in it, so that an empty `why` afterwards shows it was cleared: giving up
    // is not reported as a failed compile.
    QString why = "stale";
    EXPECT_EQ(cache.sheet("sheet", XslLimits(), noCompile, [] { return false; }, why), nullptr);
    EXPECT_TRUE(why.isEmpty());
    held.release();
    compiling.join();
    EXPECT_EQ(cache.sheet("sheet", XslLimits(), noCompile, waitOn, why), held.sheet);
    EXPECT_EQ(cache.compiles(), 1);
}

TEST(XslSheetCacheTest, FailuresAreKeptAndTheSheetsAskedForLeastRecentlyGo)
{
    XslSheetCache cache(2);
    int compiled = 0;
    const auto compile = [&compiled](QString&) {
        ++compiled;
        return fakeSheet();
    };
    const auto failing = [&compiled](QString& why) -> XslSheetCache::Sheet {
        ++compiled;
        why = "not XSLT";
        return nullptr;
    };
    XslLimits strict;
    strict.sheetAttributeChars = 10;
    const struct {
        const char* name;
        const char* xsl;
        XslLimits limits;
        bool fails;
        int compiles;   // all told, after this row
    } rows[] = {
        { "a", "a", XslLimits(), false, 1 },
        { "a broken one", "broken", XslLimits(), true, 2 },
        { "the broken one again", "broken", XslLimits(), true, 2 },
        { "a again", "a", XslLimits(), false, 2 },
        { "a under other limits", "a", strict, false, 3 },
        // Kept: "a" under the other limits and "a"; the broken one went.
        { "a once more", "a", XslLimits(), false, 3 },
        { "the broken one, gone", "broken", XslLimits(), true, 4 },
    };
    // With room for two, "a again" makes "broken" the entry asked for least recently. "a" under
    // `strict` is an entry of its own and pushes "broken" out, so the last row compiles it again:
    // the fourth compile.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString why;
        // The two lambdas have different types, so one is turned into Compile to give the
        // conditional a common type.
        const XslSheetCache::Sheet sheet =
            cache.sheet(row.xsl, row.limits, row.fails ? XslSheetCache::Compile(failing) : compile, waitOn, why);
        EXPECT_EQ(sheet == nullptr, row.fails);
        EXPECT_EQ(why, row.fails ? QString("not XSLT") : QString());
        EXPECT_EQ(compiled, row.compiles);
        EXPECT_EQ(cache.compiles(), row.compiles);
    }
}

} // namespace
