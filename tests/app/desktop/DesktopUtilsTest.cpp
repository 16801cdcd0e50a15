/*
 * Exercises the desktop helpers against the running system: error texts from errno, child
 * processes seen through /proc, folders and programs opened by name, and registry reads from a
 * temporary folder. The process tests share a fixture that copies /bin/sleep under a name of its
 * own, starts it as a child, and in TearDown kills and reaps whatever has not yet been seen to
 * end. Results that arrive later are polled for up to 30 seconds, and log text is compared with
 * what a LogLines object gathered during the calls.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <functional>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "LogLines.h"
#include "RecordingOpener.h"
#include "desktop/LastError.h"
#include "desktop/Processes.h"
#include "desktop/ProductRegistry.h"
#include "desktop/ShellUtils.h"
#include "platform/Registry.h"
#include "platform/UrlOpener.h"

namespace {

TEST(LastErrorTest, TextAndLogLine)
{
    LogLines log;
    errno = 0;
    bool noError = false;
    EXPECT_EQ(lastErrorText(&noError), "Error 0");
    EXPECT_TRUE(noError);
    // With errno at 0 the result is empty and nothing is logged; the message list at the end,
    // which holds the ENOENT line alone, confirms it.
    EXPECT_EQ(logLastError("after a good call"), QString());

    // Set once and read by two calls, so lastErrorText() has to leave errno as it found it.
    errno = ENOENT;
    EXPECT_EQ(lastErrorText(&noError), "Error 2 -> No such file or directory");
    EXPECT_FALSE(noError);
    EXPECT_EQ(logLastError("opening"), "opening : Error 2 -> No such file or directory");
    EXPECT_EQ(log.messages(), QStringList { "opening : Error 2 -> No such file or directory" });
}

// Copies of a sleeping program under a name of the test's own, in a folder
// that stands for our program folder.
class ProcessesTest : public ::testing::Test
{
protected:
    // Who runs what: the program file, the name it gives itself (argv[0])
    // and the user it runs as.
    struct Start
    {
        QString program;
        QString calledAs;
        bool otherUser = false;
    };

    void SetUp() override
    {
        // Tests run side by side: each one's copies carry its own name.
        name = QString("Sleeper") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        program = copyInto(dir.path());
    }
    void TearDown() override
    {
        // Holds just the children that ended() has not seen disappear. They are stopped here,
        // before the temporary folder with their program file is destroyed along with the fixture.
        for (qint64 pid : pids) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            waitpid(static_cast<pid_t>(pid), nullptr, 0);
        }
    }
    QString copyInto(const QString& folder)
    {
        const QString path = folder + "/" + name;
        EXPECT_TRUE(QFile::copy("/bin/sleep", path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        // Another user may enter the folder to run the copy.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
        return path;
    }
    qint64 start() { return start({ program, name, false }); }
    qint64 start(const Start& how)
    {
        // Both byte arrays are built before the fork, so the child has nothing left to allocate
        // before it calls execl().
        const QByteArray path = how.program.toLocal8Bit();
        const QByteArray argv0 = how.calledAs.toLocal8Bit();
        const pid_t pid = fork();
        if (pid == 0) {
            // The group changes first: once the user is no longer root, setgid() would be refused.
            // The child leaves through _exit(), so it neither flushes the test's copied output
            // buffers nor runs its exit handlers.
            if (how.otherUser && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(126);
            // The file to run and argv[0] are independent, which lets a row run /bin/sleep while
            // calling itself by the fixture's name. The program sleeps for 30 seconds.
            execl(path.constData(), argv0.constData(), "30", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Recorded before the wait below, so TearDown cleans up even a child that never reaches
        // its program. In that case the wait runs out and the pid is returned all the same.
        pids << pid;
        // Running the program, not the test any more (another user's
        // program is read here as root only, the one who can start it).
        for (int i = 0; i < 3000 && !runs(pid, how.program); ++i)
            QThread::msleep(10);
        return pid;
    }
    static bool runs(qint64 pid, const QString& path)
    {
        // The exe link of another user's process may be unreadable, so comm serves as the second
        // proof. The kernel keeps at most 15 bytes there: SleeperFindAndEndByName shows up as
        // SleeperFindAndE, hence the cut on the expected side.
        QFile comm(QString("/proc/%1/comm").arg(pid));
        return QFile::symLinkTarget(QString("/proc/%1/exe").arg(pid)) == path
            || (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == QFileInfo(path).fileName().left(15).toLocal8Bit());
    }
    // Gone for good: no longer running and no zombie left to reap.
    bool ended(qint64 pid)
    {
        for (int i = 0; i < 3000; ++i) {
            if (!QFileInfo::exists(QString("/proc/%1").arg(pid))) {
                // Forgotten here so that TearDown cannot signal a pid the system has since given
                // to another process. This function never reaps: a killed child keeps its /proc
                // entry until the code under test has waited for it.
                pids.removeAll(pid);
                return true;
            }
            QThread::msleep(10);
        }
        return false;
    }
    // Running, not a zombie.
    static bool alive(qint64 pid)
    {
        QFile stat(QString("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        // The program name stands in parentheses and may itself contain one, so the last one
        // counts. In "4711 (sleep) S 1" it is at index 11 and the state letter at 13.
        const int close = text.lastIndexOf(')');
        return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z';
    }

    QTemporaryDir dir;
    QString name;
    QString program;
    QList<qint64> pids;
};

TEST_F(ProcessesTest, FindAndEndByName)
{
    LogLines log;
    const QStringList folders { dir.path() };
    EXPECT_FALSE(isProcessRunning(name, folders));
    // Finding nothing to end counts as success and leaves no log line.
    EXPECT_TRUE(killProcessesByName(name, folders));
    EXPECT_TRUE(log.messages().isEmpty());

    const qint64 first = start();
    const qint64 second = start();
    // Upper case here and lower case below: names match regardless of case, while the log line
    // repeats the caller's spelling, once for each process ended.
    EXPECT_TRUE(isProcessRunning(name.toUpper(), folders));
    EXPECT_TRUE(killProcessesByName(name.toLower(), folders));
    // Our own children: reaped, no zombie stays behind.
    EXPECT_TRUE(ended(first));
    EXPECT_TRUE(ended(second));
    EXPECT_EQ(log.count(name.toLower() + " found and killed"), 2);
    EXPECT_FALSE(isProcessRunning(name, folders));
}

// Only the current user's processes whose program lies in our folders are
// found and ended; a name alone, which anyone can give a process, is not
// enough.
TEST_F(ProcessesTest, OnlyOurOwnProgramsAreFoundOrEnded)
{
    QTemporaryDir elsewhere;
    const QString otherCopy = copyInto(elsewhere.path());
    const bool root = geteuid() == 0;
    struct Row
    {
        const char* what;
        Start how;
        bool needsRoot;
    };
    // The rows miss the folder, the program file, the user, and both user and program in turn, so
    // each condition is tested while others hold.
    const QList<Row> survivors = {
        { "the same name in another folder", { otherCopy, name, false }, false },
        { "our user's process calling itself by the name", { "/bin/sleep", name, false }, false },
        { "another user's copy in our folder", { program, name, true }, true },
        { "another user's process calling itself by the name", { "/bin/sleep", name, true }, true },
    };
    LogLines log;
    const QStringList folders { dir.path() };
    const qint64 ours = start();
    QList<qint64> others;
    for (const Row& row : survivors) {
        if (row.needsRoot && !root)
            continue;   // only root can start another user's process
        const qint64 pid = start(row.how);
        // A child that failed to start must stop the test here, or its row would prove nothing.
        ASSERT_TRUE(alive(pid)) << row.what;
        others << pid;
    }
    EXPECT_TRUE(isProcessRunning(name, folders));
    EXPECT_TRUE(killProcessesByName(name, folders));
    EXPECT_TRUE(ended(ours));
    EXPECT_EQ(log.count(name + " found and killed"), 1);
    EXPECT_FALSE(isProcessRunning(name, folders));
    int i = 0;
    for (const Row& row : survivors) {
        if (row.needsRoot && !root)
            continue;
        // Both loops skip the same rows, which keeps i in step with the pids collected above.
        EXPECT_TRUE(alive(others.at(i++))) << row.what;
    }
    // Another user's process has no name we read.
    if (root) {
        QString seen;
        quint32 id = 0;
        EXPECT_FALSE(getProcessName(static_cast<quint32>(others.last()), seen, id));
        EXPECT_EQ(seen, "<unknown>");
    }
}

TEST_F(ProcessesTest, EndById)
{
    LogLines log;
    const qint64 pid = start();
    EXPECT_TRUE(terminateProcessById(static_cast<quint32>(pid)));
    EXPECT_TRUE(ended(pid));
    EXPECT_FALSE(terminateProcessById(static_cast<quint32>(pid)));
    // Id 0 must be turned down before it reaches kill(), where 0 means the caller's whole process
    // group, this test included. It logs the same line as the pid that has gone, hence the count
    // of 2.
    EXPECT_FALSE(terminateProcessById(0));
    EXPECT_EQ(log.count("Error at TerminateProcess: Error 3 -> No such process"), 2);
}

TEST(ShellUtilsTest, OpenFoldersAndPrograms)
{
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    // The relative names below resolve against the current folder, which belongs to the whole
    // process and is therefore restored at the end.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_TRUE(createDirectory("made"));
    EXPECT_TRUE(QFileInfo(dir.path() + "/made").isDir());
    // An existing folder is reported as failure, and so is a missing parent, which is not created
    // on the way.
    EXPECT_FALSE(createDirectory("made"));
    EXPECT_FALSE(createDirectory("missing/child"));

    LogLines log;
    RecordingOpener opener;
    EXPECT_TRUE(shellOpen(dir.path() + "/made", QString()));
    EXPECT_TRUE(shellOpen("https://example.org/a b", QString()));
    ASSERT_EQ(opener.urls.size(), 2);
    EXPECT_EQ(opener.urls[0], QUrl::fromLocalFile(dir.path() + "/made"));
    // Just the host is compared, which leaves open how the space in the path is encoded.
    EXPECT_EQ(opener.urls[1].host(), "example.org");

    // With arguments only a program runs, and the arguments stay arguments.
    const QString marker = dir.path() + "/a; touch injected";
    // The quotes are taken off and everything between them, blanks and semicolon included, reaches
    // touch as one file name.
    EXPECT_TRUE(shellOpen("/usr/bin/touch", "\"" + marker + "\""));
    // A true result means the program was started, not that it has finished, so the file is
    // awaited.
    for (int i = 0; i < 3000 && !QFile::exists(marker); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(dir.path() + "/injected"));
    EXPECT_FALSE(shellOpen(dir.path() + "/made", "x"));
    EXPECT_TRUE(log.has("Unable to ShellExecute: " + dir.path() + "/made"));
    QDir::setCurrent(saved);
}

TEST(ProductRegistryValueTest, LogsEachOutcome)
{
    QTemporaryDir dir;
    qputenv("ZELTO_REGISTRY_DIR", dir.path().toUtf8());
    struct Row
    {
        std::function<void()> prepare;
        bool found;
        QString value, line;
    };
    // The rows share one registry folder and build on each other, so their order matters: no key,
    // a key without the value, a number, a text of 512 characters, and finally a usable text that
    // overwrites it.
    const Row rows[] = {
        { [] {}, false, "", "Orvantis\\Zelto path not found in root registry" },
        { [] { Registry::createKey(Registry::LocalMachine, kProductRegistryKey); }, false, "",
          "KEY not found in registry" },
        { [] { Registry::writeNumber(Registry::LocalMachine, kProductRegistryKey, "AppPath", 3); }, false, "",
          "Unable to read KEY from registry" },
        { [] { Registry::writeString(Registry::LocalMachine, kProductRegistryKey, "AppPath", QString(512, 'x')); },
          false, "", "Unable to read KEY from registry" },
        { [] { Registry::writeString(Registry::LocalMachine, kProductRegistryKey, "AppPath", "/opt/zelto"); }, true,
          "/opt/zelto", "KEY read successfully from registry" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        row.prepare();
        LogLines log;
        // Starts as the opposite of the expected result, so the check fails if the call leaves it
        // untouched.
        bool found = !row.found;
        EXPECT_EQ(readProductRegistryValue("AppPath", Registry::LocalMachine, found), row.value);
        EXPECT_EQ(found, row.found);
        EXPECT_EQ(readAppPath(), row.value);
        // readAppPath() reads the same value again, so each outcome is logged twice.
        EXPECT_EQ(log.messages(), (QStringList { row.line, row.line }));
    }
    qunsetenv("ZELTO_REGISTRY_DIR");
}

} // namespace
