/*
 * Checks how focus periods are collected, summed over the last day, reported and kept on disk.
 * Periods come in through addPeriod() or through start() and stop(), and are read back as a sum,
 * as a bucket name, as the item sent to Analytics or as the JSON file. Analytics is one instance
 * shared by the whole process, so a test that looks at a report reads the newest pending item. The
 * file test works in a temporary directory of its own.
 */
#include "services/FocusTimeTracker.h"

#include "log/AppLog.h"
#include "services/Analytics.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include "FileContents.h"

namespace {

// Call this right after reportFocusTime(), since it takes whatever item was queued last; with
// nothing pending, last() has no item to return. The name is checked with EXPECT because ASSERT
// cannot be used in a function that returns a value.
QString reportedBucket()
{
    const Analytics::Item item = Analytics::instance()->pending().last();
    EXPECT_EQ(item.name, QString("Global.FocusTime"));
    return item.value;
}


} // namespace

TEST(FocusTimeTracker, ReportsTheLastDayInBuckets)
{
    struct Row {
        int seconds;
        const char* bucket;
    };
    // Most limits are tried from both sides: 59 s is still below a minute and 60 s opens the next
    // bucket. The last row is longer than a day and stays in the top bucket.
    const Row rows[] = {
        { 0, "< 1 min" },          { 59, "< 1 min" },          { 60, "1-5 min" },       { 299, "1-5 min" },
        { 300, "5-15 min" },       { 899, "5-15 min" },        { 900, "15-30 min" },    { 1799, "15-30 min" },
        { 1800, "30-60 min" },     { 3599, "30-60 min" },      { 3600, "1-2 h" },       { 7200, "2-4 h" },
        { 14400, "4-8 h" },        { 28800, "8-16 h" },        { 959 * 60, "8-16 h" },  { 960 * 60, "16-24 h" },
        { 30 * 3600, "16-24 h" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        FocusTimeTracker tracker;
        // Split over two periods: the total counts.
        tracker.addPeriod(QDateTime::currentDateTime().addSecs(-7200), row.seconds / 2);
        // Taking the rest by subtraction keeps odd totals whole: 59 becomes 29 + 30. The starts
        // are fixed, so the long rows end in the future, and they are expected to count in full.
        tracker.addPeriod(QDateTime::currentDateTime().addSecs(-60), row.seconds - row.seconds / 2);
        // bucket() takes whole minutes, and the division rounds down: 299 s gives 4 minutes, still
        // under the limit of 5.
        EXPECT_EQ(FocusTimeTracker::bucket(tracker.focusSecondsLast24h() / 60), QString(row.bucket));
    }
}

TEST(FocusTimeTracker, PeriodsOlderThanADayAreForgotten)
{
    FocusTimeTracker tracker;
    const QDateTime now = QDateTime::currentDateTime();
    tracker.addPeriod(now.addSecs(-26 * 3600), 3600);   // ended 25 h ago: gone
    tracker.addPeriod(now.addSecs(-25 * 3600), 7200);   // began before the limit, ended after: all of it
    tracker.addPeriod(now.addSecs(-600), 120);
    // The sum is 7200 + 120. The second period is not clipped at the limit, though its first hour
    // lies outside the last 24.
    EXPECT_EQ(tracker.focusSecondsLast24h(), 7320);
    EXPECT_EQ(tracker.periods().size(), 2);

    tracker.reportFocusTime();
    // 7320 s are 122 minutes, just over two hours.
    EXPECT_EQ(reportedBucket(), QString("2-4 h"));
    // Stop without a running period changes nothing; the report still comes.
    tracker.stop();
    tracker.reportFocusTime();
    EXPECT_EQ(reportedBucket(), QString("2-4 h"));
    EXPECT_EQ(tracker.periods().size(), 2);
}

TEST(FocusTimeTracker, StartAndStopMakePeriods)
{
    FocusTimeTracker tracker;
    tracker.start();
    QTest::qWait(50);  // a first period that the second start discards
    tracker.start();  // discards the running period
    QElapsedTimer clock;
    clock.start();
    // Longer than a second, so that a count of whole seconds gives at least 1 even when it is
    // rounded down.
    QTest::qWait(1100);  // the time being measured
    tracker.stop();
    // The clock starts after start() and is read after stop(), so it can differ a little from the
    // tracker's own time. The extra second allowed below covers that and the rounding.
    const qint64 elapsedSeconds = clock.elapsed() / 1000;
    ASSERT_EQ(tracker.periods().size(), 1);
    EXPECT_GE(tracker.periods().first().seconds, 1);
    EXPECT_LE(tracker.periods().first().seconds, elapsedSeconds + 1);
    // The period began about one second ago; anything from 0 to 2 whole seconds passes.
    EXPECT_LE(qAbs(tracker.periods().first().start.secsTo(QDateTime::currentDateTime()) - 1), 1);
    EXPECT_FALSE(tracker.isActive());
}

TEST(FocusTimeTracker, FileRoundTripAndDamagedFiles)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("time_tracker.json");
    FocusTimeTracker tracker;
    tracker.setDataDir(dir.path());
    ASSERT_TRUE(tracker.save());
    // With no periods the file holds a JSON null, which load() must accept as an empty list.
    EXPECT_EQ(readAll(path), QByteArray("null\n"));
    tracker.load();
    EXPECT_TRUE(tracker.periods().isEmpty());

    // The odd 123 ms show that keys keep milliseconds. The second period is the earlier one, so
    // adding it last shows that the file and the loaded list are ordered by start, not by
    // insertion.
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(1700000000123);
    const QDateTime second = QDateTime::fromMSecsSinceEpoch(1600000000000);
    tracker.addPeriod(first, 12);
    tracker.addPeriod(second, 34);
    tracker.addPeriod(first, 56);  // same start: the later one wins
    tracker.start();               // a running period is not written
    tracker.save();
    EXPECT_EQ(readAll(path), QByteArray("{\"1600000000000\":\"34\",\"1700000000123\":\"56\"}\n"));

    // A new tracker has nothing in memory, so what it holds after load() came from the file. Both
    // periods are far older than a day and load() still keeps them.
    FocusTimeTracker restarted;
    restarted.setDataDir(dir.path());
    restarted.load();
    ASSERT_EQ(restarted.periods().size(), 2);
    EXPECT_EQ(restarted.periods().at(0).start, second);
    EXPECT_EQ(restarted.periods().at(1).seconds, 56);

    struct Row {
        const char* name;
        QByteArray text;  // null: no file
        int expected;     // one period was there before loading
    };
    // The expected count tells what became of the period added before loading. Without a file it
    // stays (1), a damaged file leaves nothing (0), and a readable one replaces it with its own
    // good members (1). The huge text would parse as an empty object, so its size alone must get
    // it refused.
    const Row rows[] = {
        { "no file", QByteArray(), 1 },
        { "truncated", "{\"1600000000000\":\"3", 0 },
        { "not JSON", "periods", 0 },
        { "huge", "{" + QByteArray(5 * 1024 * 1024, ' ') + "}", 0 },
        { "nested 1,001 deep", QByteArray(1001, '[') + QByteArray(1001, ']'), 0 },
        { "a bad member is skipped", "{\"1600000000000\":\"34\",\"soon\":\"1\",\"1700000000000\":\"x\"}\n", 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one directory, so the file and the copies set aside by the row before
        // must go first, or the count below would include them.
        QFile::remove(path);
        for (const QString& name : QDir(dir.path()).entryList({ "time_tracker.json.broken-*" }))
            QFile::remove(QDir(dir.path()).filePath(name));
        // A null array means no file at all, which is not the same as an empty file.
        if (!row.text.isNull()) {
            ASSERT_TRUE(writeWholeFile(path, row.text));
        }
        FocusTimeTracker loaded;
        loaded.setDataDir(dir.path());
        loaded.addPeriod(QDateTime::currentDateTime(), 5);
        loaded.load();
        EXPECT_EQ(loaded.periods().size(), row.expected);
        // A file that does not parse is set aside beside itself, whole.
        const QStringList aside = QDir(dir.path()).entryList({ "time_tracker.json.broken-*" });
        // In this table a count of 0 occurs just in the rows whose file is refused, so it serves
        // as the sign of a broken file.
        const bool broken = !row.text.isNull() && row.expected == 0;
        ASSERT_EQ(aside.size(), broken ? 1 : 0);
        if (broken) {
            EXPECT_EQ(readAll(QDir(dir.path()).filePath(aside.front())), row.text);
            // The file is moved, not copied: nothing is left under the usual name.
            EXPECT_FALSE(QFile::exists(path));
        }
    }
}
