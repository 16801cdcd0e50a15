// Only a verdict (a crash, a held window) holds the sources it names back,
// for a day or until the user asks for one again; a run that ends without
// one (normally, killed, a power cut) holds nothing. The record reads back
// what it writes, and says in the log what it will not read.
#include "pageguard/OutsidePageRecord.h"
#include "platform/OutsidePageVerdict.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "FileContents.h"
#include "LogLines.h"

namespace {

const QString kAdvert = QStringLiteral("http://ads.example:8080");
const QString kLookup = QStringLiteral("https://define.example");

} // namespace

TEST(OutsidePageRecord, OnlyAVerdictHoldsTheSourcesItNamesForADay)
{
    enum End { Normal, Killed, Crashed, Froze };
    const struct {
        const char* name;
        End end;
        bool releasedByUser;
        qint64 nextStartAfterSecs;
        bool advertHeld;
    } rows[] = {
        { "ended normally", Normal, false, 60, false },
        { "killed, or the power lost", Killed, false, 60, false },
        { "crashed", Crashed, false, 60, true },
        { "held the window", Froze, false, 60, true },
        { "crashed, a day less a minute later", Crashed, false, OutsidePageRecord::kHoldSecs - 60, true },
        { "crashed, a day later", Crashed, false, OutsidePageRecord::kHoldSecs + 60, false },
        { "crashed, asked for again", Crashed, true, 60, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QDateTime start = QDateTime::currentDateTimeUtc();
        {
            OutsidePageRecord run(folder.path());
            run.start(start);
            EXPECT_FALSE(run.held(kAdvert, start));
            OutsidePageVerdict::setSources(kAdvert.toUtf8() + '\n');
            if (row.end == Crashed || row.end == Froze) {
                ASSERT_TRUE(OutsidePageVerdict::write(row.end == Crashed ? "crash" : "froze"));
            }
            if (row.end == Normal)
                run.finish();
            // A killed run runs nothing more.
            OutsidePageVerdict::setSources(QByteArray());
            OutsidePageVerdict::close();
        }
        // The start after that run, then the one after that.
        OutsidePageRecord next(folder.path());
        next.start(start.addSecs(30));
        if (row.releasedByUser)
            next.release(kAdvert);
        next.finish();
        OutsidePageRecord later(folder.path());
        const QDateTime when = start.addSecs(30 + row.nextStartAfterSecs);
        later.start(when);
        EXPECT_EQ(later.held(kAdvert, when), row.advertHeld);
        EXPECT_FALSE(later.held(kLookup, when));
        later.finish();
        // Nothing held: no file is left behind.
        EXPECT_EQ(QFile::exists(later.path()), row.advertHeld);
        EXPECT_FALSE(QFile::exists(later.verdictPath()));
    }
}

// A verdict the watch writes while the program runs is taken in at once,
// and the next start still holds its sources.
TEST(OutsidePageRecord, AVerdictOfThisRunIsTakenInAndKept)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    {
        OutsidePageRecord run(folder.path());
        run.start(now);
        OutsidePageVerdict::setSources((kAdvert + '\n' + kLookup + '\n').toUtf8());
        ASSERT_TRUE(OutsidePageVerdict::write("froze"));
        OutsidePageVerdict::setSources(QByteArray());
        run.takeVerdict(now);
        EXPECT_TRUE(run.held(kAdvert, now));
        EXPECT_TRUE(run.held(kLookup, now));
        run.finish();
    }
    OutsidePageRecord next(folder.path());
    next.start(now.addSecs(60));
    EXPECT_TRUE(next.held(kAdvert, now.addSecs(60)));
    EXPECT_TRUE(next.held(kLookup, now.addSecs(60)));
    next.finish();
}

// Two verdicts of one run: a later look at the same freeze wholly replaces
// the earlier; a verdict on a later freeze keeps what the earlier one named,
// unless that was taken in already; a later write that fails keeps the
// earlier verdict.
TEST(OutsidePageRecord, ALaterVerdictReplacesTheSameFreezesAndKeepsAnEarlierFreezes)
{
    const QByteArray a = "http://a.example\n", b = "http://b.example:8080\n", c = "https://c.example\n";
    QByteArray many;
    for (int i = 0; i < 40; ++i)
        many += "http://many" + QByteArray::number(i) + ".example\n";
    enum Between { SameFreeze, FreezeEnded, TakenInAndFreezeEnded };
    const struct {
        const char* name;
        QByteArray earlier;
        QByteArray later;
        Between between;
        bool laterFails;
        QByteArray file;  // the sources in the file after the later write
        QStringList held;
    } rows[] = {
        { "the later names fewer", a + b + c, a, SameFreeze, false, a, { "http://a.example" } },
        { "the later names more", a, a + b + c, SameFreeze, false, a + b + c,
          { "http://a.example", "http://b.example:8080", "https://c.example" } },
        { "the later names others", a + b, c, SameFreeze, false, c, { "https://c.example" } },
        { "the later write fails", a + b, many, SameFreeze, true, a + b, { "http://a.example", "http://b.example:8080" } },
        { "a second freeze names others", a + b, c, FreezeEnded, false, a + b + c,
          { "http://a.example", "http://b.example:8080", "https://c.example" } },
        { "a second freeze names one again", a + b, b + c, FreezeEnded, false, a + b + c,
          { "http://a.example", "http://b.example:8080", "https://c.example" } },
        { "a second freeze after the first was taken in", a, c, TakenInAndFreezeEnded, false, c,
          { "http://a.example", "https://c.example" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        OutsidePageRecord run(folder.path());
        run.start(now);
        OutsidePageVerdict::setSources(row.earlier);
        ASSERT_TRUE(OutsidePageVerdict::write("froze"));
        const QByteArray earlierFile = readAll(run.verdictPath());
        ASSERT_TRUE(earlierFile.startsWith("froze ") && earlierFile.endsWith("\n" + row.earlier))
            << earlierFile.toStdString();
        if (row.between == TakenInAndFreezeEnded) {
            EXPECT_EQ(run.takeVerdict(now).size(), row.earlier.count('\n'));
        }
        if (row.between != SameFreeze)
            OutsidePageVerdict::freezeEnded();
        OutsidePageVerdict::setSources(row.later);
        bool written = false;
        if (row.laterFails) {
            // Files of this process may not grow past what the earlier
            // verdict took (EFBIG rather than the signal).
            rlimit before {};
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
            rlimit held = before;
            held.rlim_cur = rlim_t(earlierFile.size());
            sighandler_t signal = ::signal(SIGXFSZ, SIG_IGN);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &held), 0);
            written = OutsidePageVerdict::write("froze");
            setrlimit(RLIMIT_FSIZE, &before);
            ::signal(SIGXFSZ, signal);
        } else {
            written = OutsidePageVerdict::write("froze");
        }
        EXPECT_EQ(written, !row.laterFails);
        const QByteArray file = readAll(run.verdictPath());
        if (row.laterFails) {
            EXPECT_EQ(file, earlierFile);
        } else {
            const int header = file.indexOf('\n') + 1;
            EXPECT_TRUE(file.startsWith("froze ")) << file.toStdString();
            EXPECT_EQ(file.mid(header), row.file);
        }
        OutsidePageVerdict::setSources(QByteArray());
        QStringList taken = run.takeVerdict(now);
        taken.sort();
        QStringList inFile;
        for (const QByteArray& source : row.file.split('\n')) {
            if (!source.isEmpty())
                inFile << QString::fromUtf8(source);
        }
        inFile.sort();
        EXPECT_EQ(taken, inFile);
        for (const QByteArray& source : (a + b + c + many).split('\n')) {
            if (!source.isEmpty()) {
                EXPECT_EQ(run.held(QString::fromUtf8(source), now), row.held.contains(QString::fromUtf8(source)))
                    << source.toStdString();
            }
        }
        QStringList record;
        for (const QByteArray& line : readAll(run.path()).split('\n')) {
            if (!line.isEmpty())
                record << QString::fromUtf8(line.split(' ').value(1));
        }
        record.sort();
        EXPECT_EQ(record, row.held);
        run.finish();
        // Nothing of the verdicts is left beside the record.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { "outside_pages" });
    }
}

// What the file holds is read back, what is not of its form is left out,
// and what cannot be read as it stands is told in the log.
TEST(OutsidePageRecord, ReadsItsOwnLinesAndTellsWhatItDoesNot)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1765000000, Qt::UTC);
    const QByteArray at = QByteArray::number(now.toSecsSinceEpoch());
    const QByteArray held = "held " + kAdvert.toUtf8() + ' ';
    const struct {
        const char* name;
        QByteArray text;
        bool advertHeld;
        const char* logged;
    } rows[] = {
        { "held line", held + QByteArray::number(now.toSecsSinceEpoch() - 10) + "\n", true, nullptr },
        { "held in the future (the clock set back): held from now", held + QByteArray::number(now.toSecsSinceEpoch() + 3600) + "\n",
          true, "after the present: it is held from now" },
        { "a line of the older form", "loaded advert\n", false, nullptr },
        { "not a number", held + "soon\n", false, nullptr },
        { "a path in the source", "held http://ads.example:8080/x " + at + "\n", false, nullptr },
        { "not from the web", "held file://ads.example " + at + "\n", false, nullptr },
        { "another word", "opened " + kAdvert.toUtf8() + ' ' + at + "\n", false, nullptr },
        { "over the cap", (held + at + "\n").repeated(OutsidePageRecord::kMaxBytes / 20), false,
          "larger than 16384 bytes" },
        { "empty", "", false, nullptr },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        LogLines log;
        OutsidePageRecord record(folder.path());
        ASSERT_TRUE(writeWholeFile(record.path(), row.text));
        record.start(now);
        EXPECT_EQ(record.held(kAdvert, now), row.advertHeld);
        EXPECT_EQ(record.held(kAdvert, now.addSecs(OutsidePageRecord::kHoldSecs + 1)), false);
        if (row.logged) {
            const QStringList lines = log.messages().filter(QString::fromLatin1(row.logged));
            EXPECT_EQ(lines.size(), 1) << log.messages().join('\n').toStdString();
        }
        record.finish();
    }
}

// A verdict dated after the present (the clock was set back) holds its
// sources from now, for a day, and says so, as a held line does.
TEST(OutsidePageRecord, AVerdictDatedAfterThePresentHoldsFromNowAndSaysSo)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1765000000, Qt::UTC);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    LogLines log;
    OutsidePageRecord record(folder.path());
    ASSERT_TRUE(writeWholeFile(record.verdictPath(),
                               "crash " + QByteArray::number(now.toSecsSinceEpoch() + 3600) + "\n" + kAdvert.toUtf8() + "\n"));
    record.start(now);
    EXPECT_TRUE(record.held(kAdvert, now.addSecs(OutsidePageRecord::kHoldSecs - 1)));
    EXPECT_FALSE(record.held(kAdvert, now.addSecs(OutsidePageRecord::kHoldSecs + 1)));
    EXPECT_EQ(log.messages().filter(QStringLiteral("after the present: its sources are held from now")).size(), 1)
        << log.messages().join('\n').toStdString();
    record.finish();
}

// However many sources verdicts name, the record keeps to its cap and
// reads back all it wrote.
TEST(OutsidePageRecord, KeepsToItsCapAndReadsWhatItWrote)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Four verdicts of 40 sources each, taken in one after another.
    const QByteArray host = QByteArray(50, 'a') + '.' + QByteArray(50, 'b') + '.' + QByteArray(50, 'c');
    {
        OutsidePageRecord run(folder.path());
        run.start(now);
        for (int verdict = 0; verdict < 4; ++verdict) {
            QByteArray sources;
            for (int i = 0; i < 40; ++i)
                sources += "https://" + host + QByteArray::number(verdict * 100 + i) + ".example\n";
            OutsidePageVerdict::setSources(sources);
            ASSERT_TRUE(OutsidePageVerdict::write("crash"));
            run.takeVerdict(now.addSecs(verdict));
        }
        OutsidePageVerdict::setSources(QByteArray());
        run.finish();
    }
    const QByteArray written = readAll(folder.filePath("outside_pages"));
    EXPECT_LE(written.size(), OutsidePageRecord::kMaxBytes);
    EXPECT_EQ(written.count('\n'), OutsidePageRecord::kMaxSources);
    OutsidePageRecord next(folder.path());
    next.start(now);
    int held = 0;
    for (const QByteArray& line : written.split('\n')) {
        if (!line.isEmpty())
            held += next.held(QString::fromUtf8(line.split(' ').value(1)), now) ? 1 : 0;
    }
    EXPECT_EQ(held, OutsidePageRecord::kMaxSources);
    next.finish();
}

// A verdict that names more sources than the record keeps (an advert that
// asked a thousand sources) keeps its first lines, where the address the
// program handed out comes, wherever that address sorts among the others.
TEST(OutsidePageRecord, AVerdictPastTheCapKeepsItsFirstLines)
{
    for (const char* given : { "http://zz-advert.example", "http://a0-advert.example" }) {
        SCOPED_TRACE(given);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        {
            OutsidePageRecord run(folder.path());
            run.start(now);
            // Given first, then the others in order.
            QByteArray sources = QByteArray(given) + '\n';
            for (int i = 0; i < 300; ++i)
                sources += "http://a" + QByteArray::number(1000 + i) + ".example\n";
            OutsidePageVerdict::setSources(sources);
            ASSERT_TRUE(OutsidePageVerdict::write("froze"));
            OutsidePageVerdict::setSources(QByteArray());
            run.finish();
        }
        OutsidePageRecord next(folder.path());
        next.start(now);
        EXPECT_TRUE(next.held(given, now));
        EXPECT_TRUE(next.held("http://a1000.example", now));
        EXPECT_FALSE(next.held("http://a1299.example", now));
        next.finish();
        EXPECT_EQ(readAll(folder.filePath("outside_pages")).count('\n'), OutsidePageRecord::kMaxSources);
    }
}

TEST(OutsidePageRecord, TheSourceOfAnAddressIsItsOrigin)
{
    const struct {
        const char* url;
        const char* source;
    } rows[] = {
        { "http://Ads.Example/zd2/html/iframeOpenx.php?user=a", "http://ads.example" },
        { "https://ads.example:443/x", "https://ads.example" },
        { "http://ads.example:8080/x#y", "http://ads.example:8080" },
        { "http://127.0.0.1:41000/pages", "http://127.0.0.1:41000" },
        { "qrc:/root/resources/googleDefine.html", "" },
        { "about:blank", "" },
        { "data:text/html,<p>x</p>", "" },
        { "file:///etc/passwd", "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(OutsidePageRecord::sourceOf(QUrl(QString::fromLatin1(row.url))), QString::fromLatin1(row.source));
    }
}
