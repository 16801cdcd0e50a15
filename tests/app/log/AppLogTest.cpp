/*
 * Runs the application log against a temporary folder and reads the written file back. The log is
 * one object for the whole process: init() opens the file and writes a first line, the named
 * loggers add to it, and shutdown() closes it while the loggers stay usable. The memory figure in
 * the lines comes from a probe that the tests replace with a number they set, so the growth since
 * the previous reading can be foretold. Most counts below include the line that init() writes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "log/AppLog.h"

namespace {

// Atomic because several threads may log, and so read the probe, at the same time. It stands
// outside the fixture since the probe is a plain function without arguments.
std::atomic<int> fakeMemory { 0 };
int fakeProbe()
{
    return fakeMemory.load();
}

// A missing file and an empty one both give an empty list. The last line break is cut before
// splitting, so "a\nb\n" gives two lines and not a third, empty one.
QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith('\n'))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split('\n');
}

// The message part of a line: what follows the memory prefix.
QString messageOf(const QString& line)
{
    // The search starts at the memory prefix because the thread number before it also ends in "]
    // ". From "[77] INFO System - [KiB mem=5 inc=0] seen" this yields "seen".
    const int at = line.indexOf("] ", line.indexOf("[KiB mem="));
    return at < 0 ? QString() : line.mid(at + 2);
}

// Brings the shared log to a known state before and after a test: closed, at Debug level and with
// a known previous reading.
class AppLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        log = AppLog::instance();
        // A log left open would ignore the init() of the next test and go on writing to the old
        // folder.
        log->shutdown();
        log->setLevel(AppLogger::Debug);
        AppLog::setMemoryProbe(&fakeProbe);
        fakeMemory = 0;
        // With the log closed this line is written nowhere, but it still counts as a reading.
        log->system()->info("reset");   // brings the previous reading to 0
    }
    void TearDown() override
    {
        // Closed here because the temporary folder is removed with the fixture, after TearDown.
        log->shutdown();
        log->setLevel(AppLogger::Debug);
        AppLog::setMemoryProbe(nullptr);
    }
    QString logFile() const { return dir.path() + "/zelto.log"; }

    QTemporaryDir dir;
    AppLog* log = nullptr;
};

TEST_F(AppLogTest, LinesHaveTheirShape)
{
    fakeMemory = 2048;
    log->init(dir.path());
    EXPECT_TRUE(log->isInitialized());
    EXPECT_EQ(log->filePath(), logFile());

    log->network()->warn("careful");
    log->updater()->error("broken");
    log->analytics()->debug("details");
    // A fatal message is logged like the others and the program goes on, as the next line needs.
    log->system()->fatal("the end");
    log->root()->info("from the root");

    const QStringList lines = readLines(logFile());
    // Five messages and the line from init().
    ASSERT_EQ(lines.size(), 6);
    // The groups are level, logger, memory, growth, the optional marker and the message. The
    // growth may be negative, the memory not.
    const QRegularExpression shape(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[\\d+\\] (\\w+) (\\w+) - "
        "\\[KiB mem=(\\d+) inc=(-?\\d+)( M@[-+]{1,2})?\\] (.*)$");
    const struct { const char* level; const char* logger; const char* message; } rows[] = {
        { "INFO", "System", "Logger initialized on path: " },
        { "WARN", "Network", "careful" },
        { "ERROR", "Updater", "broken" },
        { "DEBUG", "Analytics", "details" },
        { "FATAL", "System", "the end" },
        { "INFO", "root", "from the root" },
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = shape.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(match.captured(1), QString(rows[i].level));
        EXPECT_EQ(match.captured(2), QString(rows[i].logger));
        EXPECT_EQ(match.captured(3), QString("2048"));
        // Compared by its start because the first message goes on with the folder, which is
        // checked in full below.
        EXPECT_TRUE(match.captured(6).startsWith(rows[i].message)) << lines[i].toStdString();
    }
    EXPECT_EQ(messageOf(lines[0]), "Logger initialized on path: " + dir.path());
    // The first line carries the whole growth since the previous reading.
    EXPECT_TRUE(lines[0].contains("[KiB mem=2048 inc=2048 M@+] "));
    EXPECT_TRUE(lines[1].contains("[KiB mem=2048 inc=0] "));
}

TEST(AppLoggerTest, MemoryPrefixMarkers)
{
    // The marker depends on the size of the change alone; the 500 is just printed. One sign stands
    // for more than 1024 KiB and two for more than 102400, in either direction, and the limits
    // themselves still belong to the smaller step.
    const struct { int change; const char* prefix; } rows[] = {
        { 0, "[KiB mem=500 inc=0] " },
        { 1024, "[KiB mem=500 inc=1024] " },
        { 1025, "[KiB mem=500 inc=1025 M@+] " },
        { 102400, "[KiB mem=500 inc=102400 M@+] " },
        { 102401, "[KiB mem=500 inc=102401 M@++] " },
        { -1024, "[KiB mem=500 inc=-1024] " },
        { -1025, "[KiB mem=500 inc=-1025 M@-] " },
        { -102400, "[KiB mem=500 inc=-102400 M@-] " },
        { -102401, "[KiB mem=500 inc=-102401 M@--] " },
    };
    for (const auto& row : rows)
        EXPECT_EQ(AppLogger::memoryPrefix(500, row.change), QString(row.prefix)) << row.change;
}

TEST_F(AppLogTest, DroppedMessagesStillMoveTheReading)
{
    log->init(dir.path());
    log->setLevel(AppLogger::Info);
    // The dropped debug message takes the reading to 200000, so the written one shows 200500 -
    // 200000 = 500 and no marker. Had it not counted, the growth would be 200500 with M@++.
    fakeMemory = 200000;
    log->system()->debug("dropped");
    log->system()->trace("dropped too");
    fakeMemory = 200500;
    log->system()->info("written");
    fakeMemory = 50000;
    // The previous reading is shared by the loggers: this one, from another logger, gives 50000 -
    // 200500 = -150500, which is past 102400 and gets two signs.
    log->network()->warn("fell");

    const QStringList lines = readLines(logFile());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].endsWith("[KiB mem=200500 inc=500] written")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith("[KiB mem=50000 inc=-150500 M@--] fell")) << lines[2].toStdString();
}

TEST_F(AppLogTest, TraceIsNeverWritten)
{
    log->init(dir.path());
    // Even at the level that lets debug messages through, trace is dropped, with or without
    // arguments.
    log->setLevel(AppLogger::Debug);
    log->system()->trace("never");
    log->system()->trace("never %1", 1);
    log->system()->debug("seen");
    const QStringList lines = readLines(logFile());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(messageOf(lines[1]), QString("seen"));
}

TEST_F(AppLogTest, FormatsFillTheirArguments)
{
    log->init(dir.path());
    AppLogger* logger = log->system();
    logger->info("Event: %1", QString("Start"));
    logger->info("Count %1", 42);
    logger->info("%1, %2", QString("a"), QString("b"));
    logger->info("%1 = %2", QString("x"), -7);
    // Arguments go by number and not by their order in the text.
    logger->info("%2 before %1", 1, QString("two"));
    logger->warn("%1+%2", 3, 4);
    logger->error("Unable to kill %1", "ZizavedIV");
    // Too large for 32 bits, so a narrowed argument would show up as another number.
    logger->debug("Long %1", qint64(5000000000LL));
    logger->info("%1 then %2", QString("100%2"), QString("x"));   // one pass
    logger->info("Conexión %1", QString("ñ"));
    // An enum value and a character are both written as numbers, here 3 and 65.
    logger->warn("Level %1 of %2", AppLogger::Warn, 'A');
    // Without arguments the text is not treated as a format, so the %1 stays.
    logger->fatal("plain %1 text");

    const QStringList expected = {
        "Event: Start", "Count 42", "a, b", "x = -7", "two before 1", "3+4", "Unable to kill ZizavedIV",
        "Long 5000000000", "100%2 then x", "Conexión ñ", "Level 3 of 65", "plain %1 text",
    };
    const QStringList lines = readLines(logFile());
    ASSERT_EQ(lines.size(), expected.size() + 1);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(messageOf(lines[i + 1]), expected[i]);
}

TEST_F(AppLogTest, LifecycleAndDroppedMessages)
{
    // This pointer is kept across init() and shutdown() to show that callers may hold on to a
    // logger. Messages sent while the log is closed are lost and not kept for later.
    AppLogger* system = log->system();
    system->info("before init");
    EXPECT_FALSE(QFileInfo::exists(logFile()));
    EXPECT_TRUE(log->filePath().isEmpty());

    log->init(dir.path());
    EXPECT_EQ(log->system(), system);   // the same object throughout

    // A second init changes nothing.
    QTemporaryDir other;
    log->init(other.path());
    EXPECT_FALSE(QFileInfo::exists(other.path() + "/zelto.log"));
    system->info("while running");

    log->shutdown();
    // Closing twice must do no harm, as SetUp and TearDown also call it on a closed log.
    log->shutdown();
    EXPECT_FALSE(log->isInitialized());
    system->info("after shutdown");
    log->network()->info("after shutdown");
    EXPECT_EQ(log->system(), system);

    QStringList lines = readLines(logFile());
    // The line from init() and "while running"; the messages before and after are absent.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(messageOf(lines[1]), QString("while running"));

    // Starting again appends to the same file.
    log->init(dir.path());
    system->info("again");
    lines = readLines(logFile());
    // The two old lines, a new line from the second init() and "again".
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(messageOf(lines[3]), QString("again"));
}

TEST_F(AppLogTest, FileRollsOverToOneBackup)
{
    // At about 180 bytes a line, some 22 lines fit in a file. The 61 lines written come to about
    // 11000 bytes, more than the 8192 that the log and its backup may hold together, so the first
    // ones must be lost.
    const qint64 limit = 4096;
    log->init(dir.path(), limit);
    const QString filler(100, QLatin1Char('x'));
    log->system()->info("first line %1", filler);
    for (int i = 0; i < 60; ++i)
        log->system()->info("line %1 %2", i, filler);

    const QString backup = dir.path() + "/zelto.1.log";
    ASSERT_TRUE(QFileInfo::exists(backup));
    EXPECT_LE(QFileInfo(logFile()).size(), limit);
    EXPECT_LE(QFileInfo(backup).size(), limit);
    // Sixty lines of about 180 bytes roll the file over more than once: the
    // oldest lines are gone and there is never a second backup.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/zelto.2.log"));
    // The backup holds the older lines, so it comes first to keep the order of writing.
    const QStringList all = readLines(backup) + readLines(logFile());
    EXPECT_FALSE(all.join('\n').contains("first line"));
    EXPECT_TRUE(messageOf(all.last()).startsWith("line 59 "));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({ "zelto.1.log", "zelto.log" }));
}

// The log holds what the user searched: the file, the one a roll-over
// starts and one left readable by an older version are the user's only.
TEST_F(AppLogTest, LogFilesAreTheUsersOnly)
{
    ::umask(022);
    // The log exists beforehand with mode 0644, so init() has to tighten an old file and not just
    // create new ones well. With the umask at 022, a mode of 0600 cannot come from the umask
    // either.
    QFile old(logFile());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ASSERT_EQ(::chmod(QFile::encodeName(logFile()).constData(), 0644), 0);
    log->init(dir.path(), 4096);
    const QString filler(100, QLatin1Char('x'));
    // Enough lines to pass 4096 bytes, so that the mode of a file started by a roll-over is seen
    // too.
    for (int i = 0; i < 60; ++i)
        log->system()->info("line %1 %2", i, filler);
    const QString backup = dir.path() + "/zelto.1.log";
    ASSERT_TRUE(QFileInfo::exists(backup));
    for (const QString& path : { logFile(), backup }) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path.toStdString();
    }
}

// A name that leads to a file not the log's alone (a link, a second name of
// another file, another user's file) is replaced by a new log: the other
// file keeps its bytes, its mode and its owner, and the log says so.
TEST_F(AppLogTest, AFileNotTheLogsAloneIsReplacedNeverWritten)
{
    enum Shape { SymbolicLink, HardLink, OtherOwner };
    const struct { Shape shape; const char* said; } rows[] = {
        { SymbolicLink, "a symbolic link" },
        { HardLink, "a file with other names" },
        { OtherOwner, "another user's file" },
    };
    const QString other = dir.path() + "/other.txt";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.said);
        if (row.shape == OtherOwner && ::geteuid() != 0) {
            continue;   // only root can give a file away
        }
        // Closed first so that init() really opens the file again. The removals clear what the row
        // before left; in the first row there is nothing to remove, and that is no failure.
        log->shutdown();
        QFile::remove(logFile());
        QFile::remove(other);
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("someone else's\n");
        file.close();
        const QByteArray name = QFile::encodeName(other);
        // Set outright so that the umask has no say in the mode compared later.
        ASSERT_EQ(::chmod(name.constData(), 0644), 0);
        const QByteArray logName = QFile::encodeName(logFile());
        if (row.shape == SymbolicLink) {
            ASSERT_EQ(::symlink(name.constData(), logName.constData()), 0);
        } else {
            // The file of another user is also hard linked, so it has two names as well. The
            // expected text names the owner, which means the owner is reported ahead of the number
            // of names.
            if (row.shape == OtherOwner) {
                ASSERT_EQ(::chown(name.constData(), 12345, 12345), 0);
            }
            ASSERT_EQ(::link(name.constData(), logName.constData()), 0);
        }
        // With two names, the other file always has one left to look at.
        log->init(dir.path());
        log->system()->info("searched word");
        log->shutdown();

        struct stat info {};
        ASSERT_EQ(::stat(name.constData(), &info), 0);
        // The mask takes in the set-user, set-group and sticky bits, so a change to those would
        // show too.
        EXPECT_EQ(info.st_mode & 07777, 0644u);
        EXPECT_EQ(info.st_uid, row.shape == OtherOwner ? 12345u : ::geteuid());
        QFile back(other);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), QByteArray("someone else's\n"));
        // lstat looks at the name itself. With stat, a symbolic link still in place would pass for
        // the regular file it leads to.
        ASSERT_EQ(::lstat(logName.constData(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_nlink, 1u);
        EXPECT_EQ(info.st_uid, ::geteuid());
        const QStringList lines = readLines(logFile());
        // The line from init(), the notice of the replacement and the message.
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(messageOf(lines[1]), logFile() + " was " + row.said + "; a new log was started in its place");
        EXPECT_EQ(messageOf(lines[2]), QString("searched word"));
    }
}

TEST_F(AppLogTest, ThreadsWriteWholeLines)
{
    log->init(dir.path());
    std::vector<std::thread> threads;
    // Threads 0 and 2 use the updater logger, 1 and 3 the network one, so both the same logger and
    // different ones are used at once. Four times 250 lines and the line from init() make 1001.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 250; ++i) {
                AppLog* shared = AppLog::instance();
                AppLogger* logger = t % 2 ? shared->network() : shared->updater();
                logger->info("thread %1 line %2", t, i);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    const QStringList lines = readLines(logFile());
    ASSERT_EQ(lines.size(), 1001);
    // Anchored at both ends, so a line with a piece of another in it fails. No marker is allowed
    // for because the fake memory stays at 0. The order between threads is left open.
    const QRegularExpression shape("^\\S+ \\S+ \\[\\d+\\] INFO (Network|Updater) - \\[KiB mem=\\d+ inc=-?\\d+\\] "
                                   "thread \\d line \\d+$");
    for (int i = 1; i < lines.size(); ++i)
        ASSERT_TRUE(shape.match(lines[i]).hasMatch()) << lines[i].toStdString();
}

TEST_F(AppLogTest, UnwritableFolderDropsMessagesQuietly)
{
    // A plain file where the folder should be.
    QFile blocker(dir.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // No file can be made below a plain file, so the log cannot be opened. It still counts as
    // initialised, and logging and closing go on without an error; the size of 0 at the end shows
    // that nothing went into the file in the way.
    log->init(blocker.fileName());
    EXPECT_TRUE(log->isInitialized());
    log->system()->info("nowhere");
    log->system()->error("nowhere %1", 2);
    log->shutdown();
    EXPECT_EQ(QFileInfo(blocker.fileName()).size(), 0);
}

// The very first reading of a process compares with 0. A death test runs in
// a fresh copy of this program, where no message has been logged yet.
TEST(AppLogFirstCallDeathTest, FirstMessageCarriesTheWholeMemory)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The fixture is not used because its SetUp logs a message, which would be the first reading.
    // The copy runs this test from the top and so makes its own folder. Its growth of 150000 is
    // past 102400, hence M@++, and the verdict comes back as the exit code.
    QTemporaryDir dir;
    EXPECT_EXIT(
        {
            fakeMemory = 150000;
            AppLog::setMemoryProbe(&fakeProbe);
            AppLog::instance()->init(dir.path());
            AppLog::instance()->shutdown();
            const QStringList lines = readLines(dir.path() + "/zelto.log");
            const bool ok = lines.size() == 1 && lines[0].contains("[KiB mem=150000 inc=150000 M@++] ");
            // std::exit skips the destructor of this copy's own folder.
            dir.remove();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
