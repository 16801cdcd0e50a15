// A page from outside that was loaded when a run ended is held back at the
// next start for a day or until the user asks for it; a normal end holds
// nothing.
#include "platform/OutsidePageRecord.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1765000000, Qt::UTC);

} // namespace

TEST(OutsidePageRecord, ARunThatEndsWithAPageLoadedHoldsItBackForADay)
{
    const struct {
        const char* name;
        bool endedNormally;
        bool releasedByUser;
        qint64 nextStartAfterSecs;
        bool advertHeld;
    } rows[] = {
        { "ended normally", true, false, 60, false },
        { "ended while loaded", false, false, 60, true },
        { "held, a day less a minute later", false, false, OutsidePageRecord::kHoldSecs - 60, true },
        { "held, a day later", false, false, OutsidePageRecord::kHoldSecs, false },
        { "asked for again", false, true, 60, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        {
            OutsidePageRecord run(folder.path());
            run.start(kStart);
            EXPECT_FALSE(run.held("advert", kStart));
            run.loaded("advert");
            EXPECT_EQ(contents(run.path()), QByteArray("loaded advert\n"));
            if (row.endedNormally)
                run.finish();
        }
        // The start after the crash, then the one after that.
        OutsidePageRecord next(folder.path());
        next.start(kStart.addSecs(30));
        if (row.releasedByUser)
            next.release("advert");
        OutsidePageRecord later(folder.path());
        const QDateTime when = kStart.addSecs(30 + row.nextStartAfterSecs);
        later.start(when);
        EXPECT_EQ(later.held("advert", when), row.advertHeld);
        EXPECT_FALSE(later.held("lookups", when));
        // Nothing held and nothing loaded: no file is left behind.
        later.finish();
        if (!row.advertHeld) {
            EXPECT_FALSE(QFile::exists(later.path()));
        }
    }
}

// What the file holds is read back, and what is not of its form is left out.
TEST(OutsidePageRecord, ReadsItsOwnLinesAndNothingElse)
{
    const qint64 start = kStart.toSecsSinceEpoch();
    const struct {
        const char* name;
        QByteArray text;
        bool advertHeld;
    } rows[] = {
        { "held line", "held advert " + QByteArray::number(start - 10) + "\n", true },
        { "two sources", "loaded lookups\nloaded advert\n", true },
        { "held in the future", "held advert " + QByteArray::number(start + 3600) + "\n", false },
        { "not a number", "held advert soon\n", false },
        { "a path for a name", "loaded ../advert\n", false },
        { "another word", "opened advert\n", false },
        { "empty", "", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        OutsidePageRecord record(folder.path());
        {
            QFile file(record.path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.text);
        }
        record.start(kStart);
        EXPECT_EQ(record.held("advert", kStart), row.advertHeld);
    }
}
