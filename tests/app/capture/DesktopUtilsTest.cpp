/*
 * Exercises the desktop helpers against the real system: real child processes, a temporary folder,
 * and a registry store that an environment variable points at such a folder. Each test drives a
 * helper and then compares its result with what LogLines collected, since the log wording is part
 * of what is checked. errno, the current directory, the installed UrlOpener and ZELTO_REGISTRY_DIR
 * belong to the whole process, so a test sets them before the calls that depend on them. The
 * process tests share a fixture that starts copies of a sleeping program and reaps them again.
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
#include "capture/LastError.h"
#include "capture/Processes.h"
#include "capture/ProductRegistry.h"
#include "capture/ShellUtils.h"
#include "platform/Registry.h"
#include "platform/UrlOpener.h"

namespace {

TEST(LastErrorTest, TextAndLogLine)
{
    LogLines log;
    // errno is set only after the log object exists, because a library call in between could
    // change it.
    errno = 0;
    bool noError = false;
    EXPECT_EQ(lastErrorText(&noError), "Error 0");
    EXPECT_TRUE(noError);
    EXPECT_EQ(logLastError("after a good call"), QString());

    errno = ENOENT;
    EXPECT_EQ(lastErrorText(&noError), "Error 2 -> No such file or directory");
    EXPECT_FALSE(noError);
    // errno is not set again after line one of this block, so this also needs lastErrorText to
    // leave it at ENOENT, which is 2.
    EXPECT_EQ(logLastError("opening"), "opening : Error 2 -> No such file or directory");
    // One entry only: with errno at 0 logLastError returned an empty text and logged nothing.
    EXPECT_EQ(log.messages(), QStringList { "opening : Error 2 -> No such file or directory" });
}

// Copies of a sleeping program under a name of the test's own.
class ProcessesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests run side by side: each one's copies carry its own name.
        name = QString("Sleeper") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A copy with a unique name keeps the search by name from hitting an unrelated sleep on
        // the machine.
        program = dir.path() + "/" + name;
        ASSERT_TRUE(QFile::copy("/bin/sleep", program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    }
    void TearDown() override
    {
        // Only processes that ended() has not reaped are still listed. The wait after the kill
        // collects the child, so no zombie outlives the test.
        for (qint64 pid : pids) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            waitpid(static_cast<pid_t>(pid), nullptr, 0);
        }
    }
    // Returns the pid once /proc shows the child running the copy. Until exec takes effect the
    // child is still the test program and a search by name would miss it. The wait gives up after
    // 3000 steps of 10 ms, about 30 seconds.
    qint64 start()
    {
        const pid_t pid = fork();
        if (pid == 0) {
            execl(program.toLocal8Bit().constData(), name.toLocal8Bit().constData(), "30", static_cast<char*>(nullptr));
            // Reached only if exec failed; _exit leaves without running the exit handlers
            // inherited from the test program.
            _exit(127);
        }
        pids << pid;
        // Running the program, not the test any more.
        for (int i = 0; i < 3000 && QFile::symLinkTarget(QString("/proc/%1/exe").arg(pid)) != program; ++i)
            QThread::msleep(10);
        return pid;
    }
    // Polls for up to about 30 seconds and reaps the child, whatever way it ended. A reaped pid
    // leaves the list, because the system may give its number to another process that TearDown
    // must not kill.
    bool ended(qint64 pid)
    {
        int status = 0;
        for (int i = 0; i < 3000; ++i) {
            if (waitpid(static_cast<pid_t>(pid), &status, WNOHANG) == pid) {
                pids.removeAll(pid);
                return true;
            }
            QThread::msleep(10);
        }
        return false;
    }

    QTemporaryDir dir;
    QString name;
    QString program;
    QList<qint64> pids;
};

TEST_F(ProcessesTest, FindAndEndByName)
{
    LogLines log;
    // With no copy running, ending by name still counts as success and logs nothing.
    EXPECT_FALSE(isProcessRunning(name));
    EXPECT_TRUE(killProcessesByName(name));
    EXPECT_TRUE(log.messages().isEmpty());

    const qint64 first = start();
    const qint64 second = start();
    // The name matches in any case, while the log repeats the spelling the caller passed, here the
    // lower case one, once for each process.
    EXPECT_TRUE(isProcessRunning(name.toUpper()));
    EXPECT_TRUE(killProcessesByName(name.toLower()));
    EXPECT_TRUE(ended(first));
    EXPECT_TRUE(ended(second));
    EXPECT_EQ(log.count(name.toLower() + " found and killed"), 2);
    EXPECT_FALSE(isProcessRunning(name));
}

TEST_F(ProcessesTest, EndById)
{
    LogLines log;
    const qint64 pid = start();
    EXPECT_TRUE(terminateProcessById(static_cast<quint32>(pid)));
    EXPECT_TRUE(ended(pid));
    // The child is already reaped, so its pid names no process. Id 0 is refused with the same
    // error, which makes two log lines.
    EXPECT_FALSE(terminateProcessById(static_cast<quint32>(pid)));
    EXPECT_FALSE(terminateProcessById(0));
    EXPECT_EQ(log.count("Error at TerminateProcess: Error 3 -> No such process"), 2);
}

// Takes the place of the desktop's opener: it reports success and keeps the addresses, so no
// browser or file manager starts.
class RecordingOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

TEST(ShellUtilsTest, OpenFoldersAndPrograms)
{
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_TRUE(createDirectory("made"));
    EXPECT_TRUE(QFileInfo(dir.path() + "/made").isDir());
    // An existing folder and a missing parent both give false; parents are not created on the way.
    EXPECT_FALSE(createDirectory("made"));
    EXPECT_FALSE(createDirectory("missing/child"));

    LogLines log;
    RecordingOpener opener;
    UrlOpener* before = UrlOpener::install(&opener);
    EXPECT_TRUE(shellOpen(dir.path() + "/made", QString()));
    EXPECT_TRUE(shellOpen("https://example.org/a b", QString()));
    ASSERT_EQ(opener.opened.size(), 2);
    EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(dir.path() + "/made"));
    EXPECT_EQ(opener.opened[1].host(), "example.org");

    // With arguments only a program runs, and the arguments stay arguments.
    const QString marker = dir.path() + "/a; touch injected";
    // The quotes make the whole path one argument. Had a shell read it, the part after the
    // semicolon would create "injected" in the current folder, which is this temporary one.
    EXPECT_TRUE(shellOpen("/usr/bin/touch", "\"" + marker + "\""));
    for (int i = 0; i < 3000 && !QFile::exists(marker); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(dir.path() + "/injected"));
    // A folder cannot run as a program, so adding arguments turns the earlier success into a
    // logged failure.
    EXPECT_FALSE(shellOpen(dir.path() + "/made", "x"));
    EXPECT_TRUE(log.has("Unable to ShellExecute: " + dir.path() + "/made"));
    UrlOpener::install(before);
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
    // The rows build on one store, so their order matters: no key, an empty key, a number, a
    // string of 512 characters that is refused, then a readable string.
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
        // Starts as the opposite of the expected result, so the call has to set it.
        bool found = !row.found;
        EXPECT_EQ(readProductRegistryValue("AppPath", Registry::LocalMachine, found), row.value);
        EXPECT_EQ(found, row.found);
        EXPECT_EQ(readAppPath(), row.value);
        // Both readers log the same line, hence two copies.
        EXPECT_EQ(log.messages(), (QStringList { row.line, row.line }));
    }
    qunsetenv("ZELTO_REGISTRY_DIR");
}

} // namespace
