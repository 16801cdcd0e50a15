// The records of a program folder on trial, between processes: only the
// process that made the attempt leaves the program's marks, and a start
// never takes over a record that another living start holds.
#include "platform/StartAttempt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FileContents.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// A record names the process that made it; the marks of the window, of a
// start without one and of the proof are made only by that process (or
// where an older launcher's record names none).
TEST(StartAttempt, OnlyTheProcessOfTheAttemptMarksIt)
{
    const QByteArray own = QByteArray::number(qint64(::getpid()));
    const QByteArray other = QByteArray::number(qint64(::getppid()));
    const struct
    {
        const char* what;
        QByteArray record;
        bool marks;
    } rows[] = {
        { "this process's attempt", "tries 1\npid " + own + "\n", true },
        { "an older launcher's record", "tries 1\n", true },
        { "another process's attempt", "tries 1\npid " + other + "\n", false },
        { "no attempt", QByteArray(), false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        if (!row.record.isEmpty()) {
            ASSERT_TRUE(writeWholeFile(folder.filePath(".start_attempt"), row.record));
        }

        EXPECT_TRUE(StartAttempt::markWindow(folder.path()));
        EXPECT_TRUE(StartAttempt::markNoWindowNeeded(folder.path()));
        StartAttempt::markQuitByUser(folder.path());
        EXPECT_EQ(row.marks, StartAttempt::hasOwnWindow(folder.path()));
        EXPECT_EQ(row.marks, StartAttempt::neededNoWindow(folder.path()));
        EXPECT_FALSE(StartAttempt::isProven(folder.path())) << "only the launcher proves a folder";
        if (row.marks) {
            EXPECT_EQ("pid " + own + "\n", readAll(folder.filePath(".start_window")));
        }
    }

    // Another process's window mark is not this process's window.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(writeWholeFile(folder.filePath(".start_attempt"), "tries 1\npid " + own + "\n"));
    ASSERT_TRUE(writeWholeFile(folder.filePath(".start_window"), "pid " + other + "\n"));
    EXPECT_TRUE(StartAttempt::hasWindow(folder.path()));
    EXPECT_FALSE(StartAttempt::hasOwnWindow(folder.path()));
}

// Two starts that both found the folder free: the one that comes second
// finds the first one's record held and leaves it alone, so that the
// first one's window, crash or proof stay its own.
TEST(StartAttempt, AStartLeavesARecordAnotherStartHolds)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString record = folder.filePath(".start_attempt");
    ASSERT_TRUE(writeWholeFile(record, "tries 1\npid 1\n"));
    ASSERT_TRUE(writeWholeFile(folder.filePath(".start_window"), "pid 1\n"));
    const int held = ::open(QFile::encodeName(record).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(0, ::flock(held, LOCK_EX));

    QString why;
    EXPECT_FALSE(StartAttempt::begin(folder.path(), &why));
    EXPECT_EQ("another start is starting it", why.toStdString());
    EXPECT_EQ(QByteArray("tries 1\npid 1\n"), readAll(record));
    EXPECT_TRUE(QFile::exists(folder.filePath(".start_window")));
    ::close(held);

    // Once free, it is this start's: counted, and named after this process.
    EXPECT_TRUE(StartAttempt::begin(folder.path(), &why)) << why.toStdString();
    EXPECT_EQ("tries 2\npid " + QByteArray::number(qint64(::getpid())) + "\n", readAll(record));
    EXPECT_FALSE(QFile::exists(folder.filePath(".start_window")));
    EXPECT_EQ(2, StartAttempt::attempts(folder.path()));
}

// Only the launcher's proof stands: its record becomes the proof, so a
// proof mark the program left beside the record proves nothing, even once
// the record's holder has gone (a launcher killed during the trial).
TEST(StartAttempt, OnlyTheRecordTurnedProofProvesAFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString record = folder.filePath(".start_attempt");
    const QString proof = folder.filePath(".started");
    QString why;
    ASSERT_TRUE(StartAttempt::begin(folder.path(), &why)) << why.toStdString();
    ASSERT_TRUE(writeWholeFile(proof, ""));
    EXPECT_FALSE(StartAttempt::isProven(folder.path()));
    EXPECT_EQ(StartAttempt::Starting, StartAttempt::state(folder.path()));
    // The launcher gone: the attempt was cut short, and the mark counts for nothing.
    StartAttempt::closeRecord();
    EXPECT_FALSE(StartAttempt::isProven(folder.path()));
    EXPECT_EQ(StartAttempt::Interrupted, StartAttempt::state(folder.path()));

    ASSERT_TRUE(StartAttempt::begin(folder.path(), &why)) << why.toStdString();
    EXPECT_FALSE(QFile::exists(proof)) << "a new trial takes the old mark away";
    EXPECT_EQ(2, StartAttempt::attempts(folder.path()));
    ASSERT_TRUE(writeWholeFile(proof, ""));
    EXPECT_TRUE(StartAttempt::prove(folder.path(), &why)) << why.toStdString();
    EXPECT_TRUE(StartAttempt::isProven(folder.path()));
    EXPECT_EQ(StartAttempt::Started, StartAttempt::state(folder.path()));
    EXPECT_FALSE(QFile::exists(record));
    EXPECT_EQ(QByteArray("proven by the launcher\n"), readAll(proof));
    StartAttempt::closeRecord();
    EXPECT_EQ(StartAttempt::Started, StartAttempt::state(folder.path()));
}
