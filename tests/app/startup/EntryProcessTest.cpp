// The application library's entry run as real processes through a small
// driver that stands in for the launcher: single instance, hand-offs,
// restart after an update, the crash dialog, signals and bad input.
#include "platform/FileVersion.h"
#include "platform/SingleInstance.h"

#include "EnvironmentValue.h"
#include "X11Session.h"
#include "ZipWriter.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLocalServer>
#include <QPair>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <zlib.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "WaitUntil.h"
#include "FileContents.h"

namespace {

// A whole program start, crash and dialog: under a sanitizer on a busy machine
// that takes well over 20 s.
constexpr int kWaitMsecs = 90000;

class EntryProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        for (const char* folder : { "data", "config", "registry", "run", "cwd" })
            ASSERT_TRUE(QDir().mkpath(path(folder)));
        ASSERT_EQ(chmod(path("run").toUtf8().constData(), 0700), 0);
        m_env = {
            { "XDG_DATA_HOME", path("data") },
            { "XDG_CONFIG_HOME", path("config") },
            { "ZELTO_REGISTRY_DIR", path("registry") },
            { "XDG_RUNTIME_DIR", path("run") },
            { "QT_QPA_PLATFORM", "offscreen" },
        };
    }

    void TearDown() override
    {
        for (pid_t pid : m_started) {
            if (::kill(pid, 0) == 0) {
                ::kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        // A process that a test's process started (restart, recover) ends
        // with the lock's owner; none may outlive the test.
        stopInstance();
    }

    QString path(const QString& relative) const { return m_tmp.filePath(relative); }
    QString logPath() const { return path("data/Orvantis/Zelto/zelto.log"); }
    QString log() const { return QString::fromUtf8(readAll(logPath())); }
    // The program makes the data folder; the folder it made names the instance.
    QString socketPath() const
    {
        return path("run/zelto-" + SingleInstance::keyFor(getuid(), path("data/Orvantis/Zelto")));
    }

    // Starts the driver (or `program`, a copy of it) with these arguments
    // and extra variables; its output goes to files named after the
    // returned process id.
    pid_t start(const std::vector<std::string>& args, const std::map<std::string, QString>& extra = {},
                const std::string& program = ZELTO_DRIVER)
    {
        auto all = m_env;
        for (const auto& entry : extra)
            all[entry.first] = entry.second;
        // Ours replace inherited ones: with a name twice, the first counts.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            if (!all.count(entry.substr(0, entry.find('='))))
                env.push_back(entry);
        }
        for (const auto& entry : all)
            env.push_back(entry.first + "=" + entry.second.toStdString());
        const std::string out = path("cwd/../out").toStdString();
        const std::string cwd = path("cwd").toStdString();
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> argv{ const_cast<char*>(program.c_str()) };
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            std::vector<char*> envp;
            for (std::string& e : env)
                envp.push_back(&e[0]);
            envp.push_back(nullptr);
            const std::string file = out + "." + std::to_string(getpid());
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            dup2(fd, 2);
            if (chdir(cwd.c_str()) != 0)
                _exit(126);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        m_started.push_back(pid);
        return pid;
    }

    QString output(pid_t pid) const { return QString::fromUtf8(readAll(path("out.%1").arg(pid))); }

    // Where each thread of a process that did not end stands, for the
    // failure it makes (where a debugger is at hand).
    static void tellWhereItHangs(pid_t pid)
    {
        if (QStandardPaths::findExecutable("gdb").isEmpty())
            return;
        QProcess gdb;
        gdb.setProcessChannelMode(QProcess::MergedChannels);
        gdb.start("gdb", { "-batch", "-nx", "-p", QString::number(pid), "-ex", "thread apply all bt 30" });
        if (!gdb.waitForFinished(60000))
            gdb.kill();
        std::fprintf(stderr, "process %d did not end; its threads:\n%s\n", int(pid),
                     gdb.readAll().right(20000).constData());
    }

    // The exit code, or -1 when the process did not end in time.
    static int finish(pid_t pid, int msecs = kWaitMsecs)
    {
        int status = 0;
        const bool ended = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, msecs);
        if (!ended) {
            tellWhereItHangs(pid);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Runs the driver to its end.
    int run(const std::vector<std::string>& args, const std::map<std::string, QString>& extra = {})
    {
        return finish(start(args, extra));
    }

    // Makes `program` the machine's program folder (AppPath), where the
    // offline contents go.
    void registerProgramFolder(const QString& program)
    {
        ASSERT_TRUE(QDir().mkpath(program));
        QFile registry(path("registry/local_machine.json"));
        ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
        registry.write(QStringLiteral(R"({"SOFTWARE":{},"SOFTWARE/Orvantis":{},"SOFTWARE/Orvantis/Zelto":{"AppPath":"%1"}})")
                           .arg(program).toUtf8());
    }

    bool instanceListens() const { return QFileInfo::exists(socketPath()); }

    // Whether a process holds the lock of the data folder.
    bool dataFolderLocked() const
    {
        const int fd = ::open(path("data/Orvantis/Zelto").toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return held;
    }

    void stopInstance()
    {
        if (instanceListens()) {
            run({ "/quit" });
            waitUntil([this] { return !instanceListens(); }, 10000);
        }
    }

    QTemporaryDir m_tmp;
    std::map<std::string, QString> m_env;
    std::vector<pid_t> m_started;
};

TEST_F(EntryProcess, SecondStartActivatesTheFirstAndQuitEndsIt)
{
    const pid_t first = start({ "/nocopy" });
    ASSERT_TRUE(waitUntil([this] { return log().contains("MainWindow shown"); }, kWaitMsecs));
    ASSERT_TRUE(instanceListens());

    // The socket is reachable by this user only.
    struct stat socketStat {};
    ASSERT_EQ(stat(socketPath().toUtf8().constData(), &socketStat), 0);
    EXPECT_TRUE(S_ISSOCK(socketStat.st_mode));
    EXPECT_EQ(socketStat.st_mode & 0077, 0u) << std::oct << socketStat.st_mode;

    EXPECT_EQ(run({}), 0);
    EXPECT_TRUE(waitUntil([this] { return log().contains("QtSingleApplication::activateWindow()"); }, kWaitMsecs));
    EXPECT_EQ(log().count("STARTING up Zelto"), 1);   // the second start started nothing

    EXPECT_EQ(run({ "/QUIT" }), 0);
    EXPECT_EQ(finish(first), 0);
    EXPECT_TRUE(log().contains("EXITING Zelto gracefully"));
    EXPECT_FALSE(instanceListens());
    EXPECT_FALSE(dataFolderLocked());
    // Nothing lands in the current directory (the program folder).
    EXPECT_TRUE(QDir(path("cwd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// The window shows, and a second start is answered, while the dictionary
// engine's set-up is held back (as the store checks of a first start hold
// it); a quit during the set-up waits for it and ends cleanly.
TEST_F(EntryProcess, TheWindowDoesNotWaitForTheEngineSetUp)
{
    const QString gate = path("gate");
    const pid_t first = start({ "/nocopy" }, { { "ZELTO_TEST_ENGINE_GATE", gate } });
    ASSERT_TRUE(waitUntil([this] { return log().contains("MainWindow shown"); }, kWaitMsecs));
    EXPECT_FALSE(log().contains("ZeltoQVE WorkingDictionaries")) << log().toStdString();

    EXPECT_EQ(run({}), 0);
    EXPECT_TRUE(waitUntil([this] { return log().contains("QtSingleApplication::activateWindow()"); }, kWaitMsecs));
    EXPECT_EQ(run({ "/quit" }), 0);
    ASSERT_TRUE(waitUntil([this] { return log().contains("Waiting for the dictionary engine's set-up to end"); }, kWaitMsecs));
    EXPECT_FALSE(log().contains("Dictionary engine set up in "));

    QFile(gate).open(QIODevice::WriteOnly);
    EXPECT_EQ(finish(first), 0);
    const QString text = log();
    const int exiting = text.indexOf("EXITING Zelto gracefully");
    EXPECT_NE(exiting, -1);
    EXPECT_GT(text.indexOf("ZeltoQVE WorkingDictionaries = 000101*freedict_spa_eng"), exiting) << text.toStdString();
    EXPECT_GT(text.indexOf("Dictionary engine set up in "), exiting);
    EXPECT_FALSE(instanceListens());
    EXPECT_FALSE(dataFolderLocked());
}

// A whole run leaves the user's data to the user alone: every file it
// made (log, engine log, settings, analytics queue, focus time, registry
// hive, locks) is 0600, every folder 0700.
TEST_F(EntryProcess, EveryFileOfTheUsersDataIsPrivate)
{
    ::umask(022);
    const pid_t first = start({ "/nocopy" });
    ASSERT_TRUE(waitUntil([this] { return log().contains("MainWindow shown"); }, kWaitMsecs));
    EXPECT_EQ(run({ "/quit" }), 0);
    EXPECT_EQ(finish(first), 0);

    QStringList seen;
    for (const QString& top : { path("data/Orvantis"), path("registry"), path("run") }) {
        QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            struct stat info {};
            ASSERT_EQ(lstat(entry.toUtf8().constData(), &info), 0) << entry.toStdString();
            if (S_ISSOCK(info.st_mode))
                continue;
            const mode_t expected = S_ISDIR(info.st_mode) ? 0700 : 0600;
            EXPECT_EQ(info.st_mode & 0777, expected) << entry.toStdString() << " " << std::oct << info.st_mode;
            seen << QFileInfo(entry).fileName();
        }
    }
    for (const char* file : { "zelto.log", "analytics.json", "time_tracker.json" })
        EXPECT_TRUE(seen.contains(file)) << file << " not made: " << seen.join(", ").toStdString();
}

TEST_F(EntryProcess, QuitWhileAloneEndsAtOnce)
{
    EXPECT_EQ(run({ "/quit", "/bogus" }), 0);
    EXPECT_FALSE(log().contains("STARTING up Zelto"));
}

TEST_F(EntryProcess, ExitCode1000RestartsAndTheNewProcessBecomesTheInstance)
{
    const pid_t first = start({}, { { "ZELTO_TEST_EXIT_CODE", "1000" } });
    EXPECT_EQ(finish(first), 1000 & 0xff);
    // The launcher started again with "/restart" takes the lock once free.
    ASSERT_TRUE(waitUntil([this] { return instanceListens() && log().count("MainWindow shown") == 2; }, kWaitMsecs))
        << log().toStdString();
    EXPECT_EQ(log().count("STARTING up Zelto"), 2);

    // It answers later starts: "activate", then "quit".
    EXPECT_EQ(run({}), 0);
    EXPECT_TRUE(waitUntil([this] { return log().contains("QtSingleApplication::activateWindow()"); }, kWaitMsecs));
    EXPECT_EQ(run({ "/quit" }), 0);
    EXPECT_TRUE(waitUntil([this] { return !instanceListens() && !dataFolderLocked(); }, kWaitMsecs));
    EXPECT_EQ(log().count("EXITING Zelto gracefully"), 2);
}

TEST_F(EntryProcess, RestartBesideARunningInstanceStartsOnlyOnceItEnds)
{
    const pid_t old = start({});
    ASSERT_TRUE(waitUntil([this] { return log().contains("MainWindow shown"); }, kWaitMsecs));
    const pid_t restarted = start({ "/restart" });
    ASSERT_TRUE(waitUntil([this] { return log().contains("waiting for it to end"); }, kWaitMsecs)) << log().toStdString();
    EXPECT_EQ(log().count("STARTING up Zelto"), 1);

    // "quit" reaches the lock's holder, the old process; the restarted one
    // then takes the lock, starts and answers the next start.
    EXPECT_EQ(run({ "/quit" }), 0);
    EXPECT_EQ(finish(old), 0);
    ASSERT_TRUE(waitUntil([this] { return log().count("MainWindow shown") == 2 && instanceListens(); }, kWaitMsecs))
        << log().toStdString();
    EXPECT_TRUE(log().contains("the lock of the data folder is free; starting"));
    EXPECT_EQ(run({ "/quit" }), 0);
    EXPECT_EQ(finish(restarted), 0);
    EXPECT_EQ(log().count("EXITING Zelto gracefully"), 2);
}

TEST_F(EntryProcess, CrashShowsTheDialogInANewProcessImage)
{
    const pid_t crashed = start({ "/hidden" }, { { "ZELTO_TEST_CRASH", "segv" }, { "ZELTO_TEST_CRASH_ANSWER", "close" } });
    // The same process id now runs "<launcher> /crashdialog <pid> /hidden";
    // "Cerrar" ends it with -1.
    EXPECT_EQ(finish(crashed), 255) << output(crashed).toStdString();
    const QString expected = QString("Crash dialog command line: %1 /crashdialog %2 /hidden")
                                 .arg(QFileInfo(ZELTO_DRIVER).canonicalFilePath())
                                 .arg(crashed);
    EXPECT_TRUE(log().contains(expected)) << log().toStdString();
    EXPECT_FALSE(log().contains("EXITING Zelto gracefully"));
}

TEST_F(EntryProcess, CrashRestartRecoversBesideTheDialog)
{
    const pid_t crashed = start({}, { { "ZELTO_TEST_CRASH", "throw" }, { "ZELTO_TEST_CRASH_ANSWER", "restart" } });
    EXPECT_EQ(finish(crashed), 255);
    ASSERT_TRUE(waitUntil([this] { return log().contains("Application crashed") && instanceListens(); }, kWaitMsecs))
        << log().toStdString();
    EXPECT_TRUE(log().contains(QString("Crash dialog command line: %1 /crashdialog %2")
                                   .arg(QFileInfo(ZELTO_DRIVER).canonicalFilePath())
                                   .arg(crashed)));
    EXPECT_EQ(run({ "/quit" }), 0);
    EXPECT_TRUE(waitUntil([this] { return !instanceListens() && !dataFolderLocked(); }, kWaitMsecs));
}

// SIGTERM, SIGHUP and SIGINT (Ctrl+C in a terminal) run the normal
// shutdown; the exit code then tells the signal as 128 + N, as for a process
// the signal ended, and the real launcher names the signal.
TEST_F(EntryProcess, TerminationSignalRunsTheNormalShutdown)
{
    struct Row
    {
        int signal;
        bool launcher;
    };
    for (const Row& row : { Row{ SIGTERM, false }, Row{ SIGHUP, false }, Row{ SIGINT, false }, Row{ SIGINT, true } }) {
        SCOPED_TRACE(row.signal);
        SCOPED_TRACE(row.launcher ? "launcher" : "driver");
        const int logStart = log().size();
        const pid_t pid = row.launcher ? start({ "/nocopy" }, {}, ZELTO_LOADER) : start({});
        ASSERT_TRUE(waitUntil([&] { return log().mid(logStart).contains("MainWindow shown"); }, kWaitMsecs))
            << output(pid).toStdString();
        ASSERT_EQ(::kill(pid, row.signal), 0);
        EXPECT_EQ(finish(pid), 128 + row.signal) << log().mid(logStart).right(4000).toStdString();
        EXPECT_TRUE(log().mid(logStart).contains(QStringLiteral("Signal %1 received: shutting down").arg(row.signal)));
        EXPECT_TRUE(log().mid(logStart).contains("EXITING Zelto gracefully"));
        if (row.launcher) {
            EXPECT_TRUE(output(pid).contains(QStringLiteral("the program ended on signal %1 (").arg(row.signal)))
                << output(pid).toStdString();
        }
    }
}

// A signal while a start waits for the lock (beside an instance still
// ending) ends that start at once, with the signal's code: it neither waits
// out the lock nor starts once the lock is free.
TEST_F(EntryProcess, ATerminationSignalWhileTheStartWaitsForTheLockEndsIt)
{
    const pid_t old = start({});
    ASSERT_TRUE(waitUntil([this] { return log().contains("MainWindow shown"); }, kWaitMsecs));
    const pid_t waiting = start({ "/restart" });
    ASSERT_TRUE(waitUntil([this] { return log().contains("waiting for it to end"); }, kWaitMsecs)) << log().toStdString();
    ASSERT_EQ(::kill(waiting, SIGTERM), 0);
    // Well before the wait's own end (30 s).
    EXPECT_EQ(finish(waiting, 20000), 128 + SIGTERM) << log().toStdString();
    EXPECT_TRUE(log().contains("ended from outside while waiting for the lock")) << log().toStdString();
    EXPECT_EQ(log().count("STARTING up Zelto"), 1);
    EXPECT_EQ(::kill(old, 0), 0);
    EXPECT_EQ(run({ "/quit" }), 0);
    EXPECT_EQ(finish(old), 0);
    EXPECT_EQ(log().count("MainWindow shown"), 1);
}

TEST_F(EntryProcess, TheSocketOfAKilledInstanceIsTakenOver)
{
    // A killed instance leaves its socket file; its lock goes with it.
    const pid_t killed = start({});
    ASSERT_TRUE(waitUntil([this] { return log().contains("MainWindow shown"); }, kWaitMsecs));
    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    EXPECT_EQ(finish(killed), 128 + SIGKILL);
    ASSERT_TRUE(instanceListens());

    const pid_t pid = start({});
    ASSERT_TRUE(waitUntil([this] { return log().count("MainWindow shown") == 2; }, kWaitMsecs)) << output(pid).toStdString();
    EXPECT_EQ(run({}), 0);   // the new instance answers on the socket it made
    EXPECT_TRUE(waitUntil([this] { return log().contains("QtSingleApplication::activateWindow()"); }, kWaitMsecs));
    EXPECT_EQ(run({ "/quit" }), 0);
    EXPECT_EQ(finish(pid), 0);
}

// Whatever happens to the socket, the lock of the data folder keeps a
// second instance out: a start that gets no answer says so and ends.
TEST_F(EntryProcess, ASocketRemovedUnderTheInstanceStillKeepsASecondOneOut)
{
    const pid_t first = start({});
    ASSERT_TRUE(waitUntil([this] { return log().contains("MainWindow shown"); }, kWaitMsecs));
    ASSERT_TRUE(QFile::remove(socketPath()));

    const pid_t second = start({}, { { "ZELTO_TEST_EXIT_CODE", "0" }, { "ZELTO_TEST_INSTANCE_ANSWER_MSECS", "2000" } });
    EXPECT_EQ(finish(second), 4);
    EXPECT_TRUE(output(second).contains("did not answer; this start ends")) << output(second).toStdString();
    EXPECT_EQ(log().count("STARTING up Zelto"), 1);
    EXPECT_EQ(::kill(first, 0), 0);
    ::kill(first, SIGTERM);
    EXPECT_EQ(finish(first), 128 + SIGTERM);
}

// A start beside an instance that answers late (here stopped for longer
// than a message usually takes, then let go) waits for its answer and hands
// over: one program, activated, and the launcher ends with 0.
TEST_F(EntryProcess, AStartWaitsForAnInstanceThatIsOnlySlow)
{
    const pid_t first = start({});
    ASSERT_TRUE(waitUntil([this] { return log().contains("MainWindow shown"); }, kWaitMsecs));
    ASSERT_EQ(::kill(first, SIGSTOP), 0);
    const pid_t second = start({ "/nocopy" }, {}, ZELTO_LOADER);
    const bool waited = waitUntil([this] { return log().contains("main: the running instance has not answered in 5 s"); }, kWaitMsecs);
    ASSERT_EQ(::kill(first, SIGCONT), 0);
    ASSERT_TRUE(waited) << log().toStdString() << output(second).toStdString();
    EXPECT_EQ(finish(second), 0) << output(second).toStdString();
    EXPECT_TRUE(waitUntil([this] { return log().contains("QtSingleApplication::activateWindow()"); }, kWaitMsecs));
    EXPECT_EQ(log().count("STARTING up Zelto"), 1);
    EXPECT_EQ(run({ "/quit" }), 0);
    EXPECT_EQ(finish(first), 0);
}

// A start beside an instance that never answers (stopped) gives up: it says
// so on standard error and in a box on the screen, and once the box is
// closed the launcher ends with the program's code for it, 4.
TEST_F(EntryProcess, AStartThatGivesUpOnASilentInstanceSaysSoOnScreenAndEndsWithItsCode)
{
    const std::string missing = X11Session::missingTools(false, true);
    if (!missing.empty())
        GTEST_SKIP() << missing << " missing (scripts/setup-deps.sh installs them)";
    const pid_t first = start({});
    ASSERT_TRUE(waitUntil([this] { return log().contains("MainWindow shown"); }, kWaitMsecs));
    ASSERT_EQ(::kill(first, SIGSTOP), 0);

    EnvironmentValue display("DISPLAY", QByteArray()), runtime("XDG_RUNTIME_DIR", QByteArray()),
        platform("QT_QPA_PLATFORM", QByteArray()), accessibility("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", QByteArray());
    X11Session session;
    ASSERT_TRUE(session.start(false));
    const pid_t second = start({ "/nocopy" }, { { "QT_QPA_PLATFORM", "xcb" }, { "ZELTO_TEST_INSTANCE_ANSWER_MSECS", "1000" } },
                               ZELTO_LOADER);
    std::string window;
    int status = 0;
    bool ended = false;
    ASSERT_TRUE(waitUntil([&] {
        if (waitpid(second, &status, WNOHANG) == second) {
            ended = true;
            return true;
        }
        int out = -1;
        const pid_t search = X11Session::spawn({ "xdotool", "search", "--onlyvisible", "--name", "^Zelto$" }, -1, true, &out);
        window = X11Session::readLine(out, 10000);
        ::close(out);
        waitpid(search, nullptr, 0);
        return !window.empty();
    }, kWaitMsecs)) << output(second).toStdString();
    ASSERT_FALSE(ended) << "ended without a box: " << output(second).toStdString();
    EXPECT_TRUE(output(second).contains("did not answer; this start ends")) << output(second).toStdString();

    // The box waits for its OK; then the start ends with its code.
    EXPECT_EQ(X11Session::run({ "xdotool", "windowfocus", "--sync", window }), 0);
    EXPECT_EQ(X11Session::run({ "xdotool", "key", "Return" }), 0);
    EXPECT_EQ(finish(second), 4) << output(second).toStdString();
    EXPECT_EQ(log().count("STARTING up Zelto"), 1);
    ASSERT_EQ(::kill(first, SIGCONT), 0);
    EXPECT_EQ(run({ "/quit" }), 0);
    EXPECT_EQ(finish(first), 0);
}

// An instance whose accept fails (no file descriptor left) goes on
// listening, and idle connections are bounded: after a thousand of them a
// normal start still finds and activates it, and a later one makes it quit.
// A connection it has just taken is not closed for want of a descriptor
// while no other waits: its message may still be on its way.
TEST_F(EntryProcess, AThousandIdleConnectionsThenANormalStartStillFindsTheInstance)
{
    const pid_t first = start({});
    ASSERT_TRUE(waitUntil([this] { return log().contains("MainWindow shown"); }, kWaitMsecs)) << log().toStdString();
    // One descriptor number left free to the running instance once its
    // start has settled (the engine set up after the window showed, then the
    // same descriptors for two seconds: the store checks and the engine's
    // background work open and close their own), besides the one it keeps in
    // reserve: far fewer than the connections it may hold, so that accepting
    // fails. A process's descriptors are numbered below its limit, and a new
    // one takes the lowest free number.
    ASSERT_TRUE(waitUntil([this] { return log().contains("Dictionary engine set up in "); }, kWaitMsecs));
    const auto openDescriptors = [first] {
        std::set<int> numbers;
        for (const QString& name : QDir(QString("/proc/%1/fd").arg(first)).entryList(QDir::AllEntries | QDir::System
                                                                                     | QDir::NoDotAndDotDot))
            numbers.insert(name.toInt());
        return numbers;
    };
    std::set<int> open = openDescriptors();
    int unchanged = 0;
    ASSERT_TRUE(waitUntil([&] {
        QThread::msleep(500);
        const std::set<int> now = openDescriptors();
        unchanged = now == open ? unchanged + 1 : 0;
        open = now;
        return unchanged >= 4;
    }, kWaitMsecs));
    rlim_t lowestFree = 0;
    while (open.count(static_cast<int>(lowestFree)))
        ++lowestFree;
    const rlimit limit{ lowestFree + 1, lowestFree + 1 };
    ASSERT_EQ(prlimit(first, RLIMIT_NOFILE, &limit, nullptr), 0);
    const QByteArray name = socketPath().toUtf8();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    std::vector<int> idle;
    for (int i = 0; i < 1000; ++i) {
        // Some may find the queue full: they are left out.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        idle.push_back(fd);
    }
    const pid_t second = start({});
    EXPECT_EQ(finish(second), 0) << output(second).toStdString();
    EXPECT_TRUE(waitUntil([this] { return log().contains("QtSingleApplication::activateWindow()"); }, kWaitMsecs));
    EXPECT_EQ(log().count("STARTING up Zelto"), 1);
    EXPECT_TRUE(log().contains("Single instance: unable to accept a connection")) << log().toStdString();
    for (int fd : idle)
        ::close(fd);
    EXPECT_TRUE(instanceListens());
    EXPECT_EQ(run({ "/quit" }), 0);
    EXPECT_EQ(finish(first), 0) << log().right(6000).toStdString() << output(first).toStdString();
    EXPECT_EQ(log().count("EXITING Zelto gracefully"), 1);
}

// The instance is of the data folder, not of the launcher's path: a copy of
// the launcher, or another link to it, hands on to the running one.
TEST_F(EntryProcess, AnotherLauncherPathOnTheSameDataFolderActivatesTheInstance)
{
    const QString copy = path("elsewhere/zelto_copy");
    const QString linked = path("elsewhere/zelto_link");
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    ASSERT_TRUE(QFile::copy(ZELTO_DRIVER, copy));
    ASSERT_TRUE(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ASSERT_EQ(::link(ZELTO_DRIVER, linked.toUtf8().constData()), 0);

    const pid_t first = start({});
    ASSERT_TRUE(waitUntil([this] { return log().contains("MainWindow shown"); }, kWaitMsecs));
    for (const QString& other : { copy, linked }) {
        SCOPED_TRACE(other.toStdString());
        const pid_t pid = start({}, { { "ZELTO_TEST_EXIT_CODE", "0" } }, other.toStdString());
        EXPECT_EQ(finish(pid), 0) << output(pid).toStdString();
    }
    EXPECT_TRUE(waitUntil([this] { return log().count("QtSingleApplication::activateWindow()") == 2; }, kWaitMsecs));
    EXPECT_EQ(log().count("STARTING up Zelto"), 1);
    // And the other way round: the copy's instance answers the driver.
    EXPECT_EQ(run({ "/quit" }), 0);
    EXPECT_EQ(finish(first), 0);
    const pid_t copied = start({}, {}, copy.toStdString());
    ASSERT_TRUE(waitUntil([this] { return log().count("MainWindow shown") == 2; }, kWaitMsecs));
    EXPECT_EQ(run({ "/quit" }), 0);
    EXPECT_EQ(finish(copied), 0);
    EXPECT_EQ(log().count("STARTING up Zelto"), 2);
}

TEST_F(EntryProcess, BadInputGetsAClearLine)
{
    // An unknown switch, and an installation id that would leave the data
    // folder.
    QFile registry(path("registry/current_user.json"));
    ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
    registry.write(R"({"SOFTWARE":{},"SOFTWARE/Orvantis":{},"SOFTWARE/Orvantis/Zelto":{"ZD_CURID":"../../escape"}})");
    registry.close();

    const pid_t pid = start({ "/bogus" }, { { "ZELTO_TEST_EXIT_CODE", "0" } });
    EXPECT_EQ(finish(pid), 0);
    const QString err = output(pid);
    EXPECT_TRUE(err.contains("zelto: unknown command-line argument ignored: /bogus")) << err.toStdString();
    EXPECT_TRUE(err.contains("installation identifier in the registry is not a plain name")) << err.toStdString();
    EXPECT_TRUE(log().contains("unknown command-line argument ignored: /bogus"));
    EXPECT_TRUE(log().contains("EXITING Zelto gracefully"));
}

// The maintenance switches unpack the offline contents beside the
// installed program (the machine's "AppPath") and remove them again.
TEST_F(EntryProcess, InstallAndUninstallSwitchesHandleTheOfflineContents)
{
    const QString program = path("program");
    ASSERT_NO_FATAL_FAILURE(registerProgramFolder(program));
    // A stored archive: local header, data, central record, end record.
    const QByteArray name("contents/readme.txt"), data("offline contents\n");
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
    auto le = [](QByteArray& out, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char((value >> (8 * i)) & 0xFF));
    };
    QByteArray zip("PK\x03\x04", 4);
    for (quint32 v : { 10u, 0u, 0u, 0u, 0x5221u }) le(zip, v, 2);
    le(zip, crc, 4); le(zip, quint32(data.size()), 4); le(zip, quint32(data.size()), 4);
    le(zip, quint32(name.size()), 2); le(zip, 0, 2);
    zip += name + data;
    const quint32 directoryAt = quint32(zip.size());
    QByteArray central("PK\x01\x02", 4);
    for (quint32 v : { 20u, 10u, 0u, 0u, 0u, 0x5221u }) le(central, v, 2);
    le(central, crc, 4); le(central, quint32(data.size()), 4); le(central, quint32(data.size()), 4);
    le(central, quint32(name.size()), 2);
    for (int i = 0; i < 4; ++i) le(central, 0, 2);
    le(central, 0, 4); le(central, 0, 4);
    central += name;
    zip += central + QByteArray("PK\x05\x06", 4);
    for (quint32 v : { 0u, 0u, 1u, 1u }) le(zip, v, 2);
    le(zip, quint32(central.size()), 4); le(zip, directoryAt, 4); le(zip, 0, 2);
    QFile archive(program + "/contents.zip");
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write(zip);
    archive.close();

    EXPECT_EQ(run({ "/install" }), 0);
    EXPECT_EQ(QByteArray("offline contents\n"), readAll(program + "/contents/readme.txt"));
    EXPECT_TRUE(log().contains("Offline installation: found item contents/readme.txt")) << log().toStdString();
    EXPECT_TRUE(log().contains("main: Completed Zelto installation (offline)"));

    const int before = log().size();
    EXPECT_EQ(run({ "/uninstall" }), 0);
    EXPECT_FALSE(QFileInfo::exists(program + "/contents"));
    EXPECT_TRUE(QFileInfo::exists(program + "/contents.zip"));
    const QString uninstalling = log().mid(before);
    EXPECT_TRUE(uninstalling.contains("Offline uninstall: removing offline contents ..."));
    EXPECT_TRUE(uninstalling.contains("main: Zelto uninstallation complete!"));
    // No browser extension was ever registered here: nothing failed.
    EXPECT_FALSE(uninstalling.contains("] ERROR ")) << uninstalling.toStdString();
    EXPECT_FALSE(uninstalling.contains("] WARN ")) << uninstalling.toStdString();

    const int impersonatedFrom = log().size();
    EXPECT_EQ(run({ "/uninstall_impersonate" }), 0);
    const QString impersonated = log().mid(impersonatedFrom);
    EXPECT_TRUE(impersonated.contains("the Firefox extension is not registered")) << impersonated.toStdString();
    EXPECT_FALSE(impersonated.contains("] ERROR ")) << impersonated.toStdString();
    EXPECT_FALSE(impersonated.contains("] WARN ")) << impersonated.toStdString();
}

// A stored (uncompressed) archive of these entries.
QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>>& entries)
{
    auto le = [](QByteArray& out, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char((value >> (8 * i)) & 0xFF));
    };
    QByteArray zip, directory;
    for (const auto& entry : entries) {
        const QByteArray& name = entry.first;
        const QByteArray& data = entry.second;
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        const quint32 at = quint32(zip.size());
        zip += QByteArray("PK\x03\x04", 4);
        for (quint32 v : { 10u, 0u, 0u, 0u, 0x5221u }) le(zip, v, 2);
        le(zip, crc, 4); le(zip, quint32(data.size()), 4); le(zip, quint32(data.size()), 4);
        le(zip, quint32(name.size()), 2); le(zip, 0, 2);
        zip += name + data;
        directory += QByteArray("PK\x01\x02", 4);
        for (quint32 v : { 20u, 10u, 0u, 0u, 0u, 0x5221u }) le(directory, v, 2);
        le(directory, crc, 4); le(directory, quint32(data.size()), 4); le(directory, quint32(data.size()), 4);
        le(directory, quint32(name.size()), 2);
        for (int i = 0; i < 4; ++i) le(directory, 0, 2);
        le(directory, 0, 4); le(directory, at, 4);
        directory += name;
    }
    const quint32 directoryAt = quint32(zip.size());
    zip += directory + QByteArray("PK\x05\x06", 4);
    for (quint32 v : { 0u, 0u, quint32(entries.size()), quint32(entries.size()) }) le(zip, v, 2);
    le(zip, quint32(directory.size()), 4); le(zip, directoryAt, 4); le(zip, 0, 2);
    return zip;
}

// A /install that cannot unpack the contents ends with a failure and says
// why on standard error (where no box can be seen, as here).
TEST_F(EntryProcess, FailedInstallEndsWithAFailureAndItsReason)
{
    const QString program = path("program");
    ASSERT_NO_FATAL_FAILURE(registerProgramFolder(program));
    const QByteArray inside("contents/readme.txt"), text("offline contents\n");
    struct Row
    {
        const char* name;
        bool archive;
        QByteArray bytes;
        int exitCode;
        const char* says;
        bool unpacked;  // the contents folder holds the entry afterwards
    };
    const Row rows[] = {
        { "whole", true, storedZip({ { inside, text } }), 0, nullptr, true },
        { "an item outside contents/", true, storedZip({ { inside, text }, { "outside.txt", "no" } }), 3,
          "holds 1 item(s) outside contents/, which were not unpacked: outside.txt", true },
        { "not an archive", true, "not a zip file at all", 3, "cannot be read", false },
        // About 256 KB that would unpack to 256 MiB.
        { "unpacking past the size limit", true,
          writeZip({ zipwriter::deflatedZeros(inside, 256u * 1024 * 1024) }), 3,
          "The archive unpacks to more than allowed.", false },
        { "no archive", false, QByteArray(), 3, "no such file", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(program + "/contents").removeRecursively();
        QFile::remove(program + "/contents.zip");
        if (row.archive) {
            QFile archive(program + "/contents.zip");
            ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
            archive.write(row.bytes);
        }
        const pid_t pid = start({ "/install" });
        EXPECT_EQ(finish(pid), row.exitCode);
        const QString err = output(pid);
        if (row.says) {
            EXPECT_TRUE(err.contains("zelto: The offline contents could not be installed: ")) << err.toStdString();
            EXPECT_TRUE(err.contains(row.says)) << err.toStdString();
        } else {
            EXPECT_FALSE(err.contains("could not be installed")) << err.toStdString();
        }
        EXPECT_EQ(QFileInfo::exists(program + "/contents/readme.txt"), row.unpacked);
        // Nothing is left beside the contents folder.
        QStringList left = QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        left.removeAll("contents");
        left.removeAll("contents.zip");
        EXPECT_EQ(left, QStringList());
    }
    EXPECT_FALSE(QFileInfo::exists(program + "/outside.txt"));
}

// The maintenance jobs need no window: without a display, or with one that
// cannot be reached, they do their work and end with their code, never on
// a signal.
TEST_F(EntryProcess, InstallAndUninstallRunWithoutADisplay)
{
    const QString program = path("program");
    ASSERT_NO_FATAL_FAILURE(registerProgramFolder(program));
    QFile archive(program + "/contents.zip");
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write(storedZip({ { "contents/readme.txt", "offline contents\n" } }));
    archive.close();

    const struct
    {
        const char* what;
        std::map<std::string, QString> variables;
    } rows[] = {
        { "no display", { { "QT_QPA_PLATFORM", "" }, { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" } } },
        { "a display that is gone", { { "QT_QPA_PLATFORM", "" }, { "DISPLAY", ":4321" }, { "WAYLAND_DISPLAY", "" } } },
        { "only a platform that cannot start", { { "QT_QPA_PLATFORM", "xcb" }, { "DISPLAY", "" } } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        pid_t pid = start({ "/install" }, row.variables);
        EXPECT_EQ(finish(pid), 0) << output(pid).toStdString();
        EXPECT_EQ(QByteArray("offline contents\n"), readAll(program + "/contents/readme.txt"));
        pid = start({ "/uninstall" }, row.variables);
        EXPECT_EQ(finish(pid), 0) << output(pid).toStdString();
        EXPECT_FALSE(QFileInfo::exists(program + "/contents"));
    }
    // A failure is said on standard error, with its code.
    ASSERT_TRUE(QFile::remove(program + "/contents.zip"));
    const pid_t pid = start({ "/install" }, rows[0].variables);
    EXPECT_EQ(finish(pid), 3);
    EXPECT_TRUE(output(pid).contains("zelto: The offline contents could not be installed: ")) << output(pid).toStdString();
}

// Another session of the same user runs its capture program from the same
// program folder: this program's start and end leave it running.
TEST_F(EntryProcess, AnotherSessionsCaptureProgramOutlivesOurStartAndEnd)
{
    const QString program = path("cwd/ZizavedIV");
    ASSERT_TRUE(QFile::copy(ZELTO_CAPTURE_PROGRAM, program));
    const QString fixture = path("capture-fixture");
    {
        QFile file(fixture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("answer a;b\n");
    }
    // The other session's copy, its input held open as its program does.
    int input[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    const QByteArray file = QFile::encodeName(program);
    const QByteArray fixtureVariable = "ZELTO_CAPTURE_FIXTURE=" + QFile::encodeName(fixture);
    const pid_t other = fork();
    if (other == 0) {
        dup2(input[0], 0);
        char* argv[] = { const_cast<char*>(file.constData()), nullptr };
        char* envp[] = { const_cast<char*>(fixtureVariable.constData()), const_cast<char*>("DISPLAY=:97"), nullptr };
        execve(file.constData(), argv, envp);
        _exit(127);
    }
    ::close(input[0]);
    ASSERT_GT(other, 0);
    ASSERT_TRUE(waitUntil([&] { return QFile::symLinkTarget(QString("/proc/%1/exe").arg(other)) == program; }, kWaitMsecs));

    const pid_t pid = start({}, { { "ZELTO_TEST_EXIT_CODE", "0" }, { "ZELTO_CAPTURE_FIXTURE", fixture } });
    EXPECT_EQ(finish(pid), 0) << output(pid).toStdString();
    EXPECT_TRUE(log().contains("ZizavedIV correctly executed")) << log().toStdString();
    EXPECT_TRUE(log().contains("WordCapture correctly unloaded"));
    EXPECT_FALSE(log().contains("found and killed")) << log().toStdString();
    int status = 0;
    EXPECT_EQ(waitpid(other, &status, WNOHANG), 0) << "the other session's capture program was ended";
    ::close(input[1]);
    EXPECT_EQ(waitpid(other, &status, 0), other);
}

TEST_F(EntryProcess, UnwritableDataFolderIsReported)
{
    // A file where the data folder's parent should be: no folder can be made
    // there, not even by root (CI runs as root, so permissions prove nothing).
    QFile blocker(path("data/Orvantis"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const pid_t pid = start({}, { { "ZELTO_TEST_EXIT_CODE", "0" } });
    EXPECT_EQ(finish(pid), 0);
    EXPECT_TRUE(output(pid).contains("cannot be created or written")) << output(pid).toStdString();
}

// A FIFO, a folder, a socket, a link or a file far too large in place of one
// of the program's own files never holds up the start and is never written
// through: a file read is opened without blocking, read only when it is a
// regular file and under a cap, and otherwise logged and taken as absent
// (set aside when too large); a log that is not a regular file is replaced;
// the menu entry is left as it is. What a link leads to keeps its bytes and
// its mode.
TEST_F(EntryProcess, ItsOwnFilesInAnyShapeNeverHoldUpTheStart)
{
    enum Shape { Fifo, Folder, Socket, Link, Oversized, ShapeCount };
    const char* const shapeNames[ShapeCount] = { "a FIFO", "a folder", "a socket", "a symbolic link", "oversized" };
    // What the program or the engine says, in either log or on standard
    // error, with %1 the file and %2 the shape; empty: nothing to say.
    const QString readAsAbsent = "%1 is %2";
    const QString engineAsAbsent = "%1 not read (%2)";
    const QString setAside = "Unable to parse %1; it was set aside as %1.broken-";
    const QString logReplaced = "%1 was %2; a new log was started in its place";
    const QString menuLeft = "The menu entry %1 is left as it is (%2)";
    const struct
    {
        const char* file;  // below XDG_DATA_HOME
        QString said[ShapeCount];
    } files[] = {
        { "Orvantis/Zelto/testing_settings.xml",
          { readAsAbsent, readAsAbsent, readAsAbsent, {}, "Unable to read testing settings file (larger than" } },
        { "Orvantis/Zelto/store_checks.txt", { engineAsAbsent, engineAsAbsent, engineAsAbsent, {}, {} } },
        { "Orvantis/Zelto/settings.xml",
          { readAsAbsent, readAsAbsent, readAsAbsent, {},
            "Settings file %1 is larger than 16777216 bytes; it was set aside as %1.broken-" } },
        { "Orvantis/Zelto/analytics.json", { readAsAbsent, readAsAbsent, readAsAbsent, {}, setAside } },
        { "Orvantis/Zelto/time_tracker.json", { readAsAbsent, readAsAbsent, readAsAbsent, {}, setAside } },
        { "Orvantis/Zelto/logger.conf.xml",
          { engineAsAbsent, engineAsAbsent, engineAsAbsent, {}, "engine log configuration %1 not read (larger than" } },
        { "Orvantis/Zelto/zelto.log",
          { logReplaced, "cannot open the log file %1: a folder", logReplaced, logReplaced, {} } },
        { "Orvantis/Zelto/liborvantis_dict.log",
          { logReplaced, "engine log %1 not written (a folder)", logReplaced, logReplaced, {} } },
        { "applications/zelto.desktop",
          { menuLeft, menuLeft, menuLeft, menuLeft, "The menu entry %1 is left as it is (larger than" } },
    };
    const QString outside = path("outside.txt");
    const QByteArray outsideBytes = "not the program's\n";
    for (const auto& file : files) {
        for (int shape = 0; shape < ShapeCount; ++shape) {
            SCOPED_TRACE(std::string(file.file) + " as " + shapeNames[shape]);
            QDir(path("data/Orvantis")).removeRecursively();
            QDir(path("data/applications")).removeRecursively();
            const QString target = path("data/") + file.file;
            ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
            ASSERT_TRUE(QDir().mkpath(path("data/Orvantis/Zelto")));
            // The engine says what it found in its own log: it logs from the start.
            if (QFileInfo(target).fileName() != "logger.conf.xml") {
                QFile config(path("data/Orvantis/Zelto/logger.conf.xml"));
                ASSERT_TRUE(config.open(QIODevice::WriteOnly));
                config.write("<logger><level>OVX_LOG_INFO</level></logger>\n");
            }
            QFile::remove(outside);
            QFile outsideFile(outside);
            ASSERT_TRUE(outsideFile.open(QIODevice::WriteOnly));
            outsideFile.write(outsideBytes);
            outsideFile.close();
            ASSERT_EQ(chmod(QFile::encodeName(outside).constData(), 0644), 0);
            const QByteArray name = QFile::encodeName(target);
            if (shape == Fifo) {
                ASSERT_EQ(mkfifo(name.constData(), 0600), 0);
            } else if (shape == Folder) {
                ASSERT_EQ(mkdir(name.constData(), 0700), 0);
            } else if (shape == Socket) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                ASSERT_LT(static_cast<size_t>(name.size()), sizeof address.sun_path);
                memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
                ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                ::close(fd);
            } else if (shape == Link) {
                ASSERT_EQ(symlink(QFile::encodeName(outside).constData(), name.constData()), 0);
            } else {
                // 10 GiB that take no room on the disk.
                const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::ftruncate(fd, 10LL << 30), 0);
                ::close(fd);
            }
            const pid_t pid = start({}, { { "ZELTO_TEST_EXIT_CODE", "0" } });
            const int code = finish(pid, 60000);
            if (code < 0) {
                ::kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
            EXPECT_EQ(code, 0) << output(pid).toStdString();
            // Without its log file the program says nothing there.
            if (!(shape == Folder && target == logPath())) {
                EXPECT_TRUE(log().contains("MainWindow shown"));
            }
            const QString data = path("data/Orvantis/Zelto");
            const QString said = log() + QString::fromUtf8(readAll(data + "/liborvantis_dict.log")) + output(pid);
            if (!file.said[shape].isEmpty()) {
                const QString expected =
                    QString(file.said[shape]).replace("%1", target).replace("%2", shapeNames[shape]);
                EXPECT_TRUE(said.contains(expected)) << expected.toStdString() << "\n" << said.toStdString();
            }
            EXPECT_EQ(readAll(outside), outsideBytes);
            struct stat info {};
            ASSERT_EQ(::stat(QFile::encodeName(outside).constData(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0644u);
        }
    }
}

TEST(FileVersion, LibraryCarriesTheProjectVersion)
{
    int major = -1, minor = -1, build = -1, revision = -1;
    ASSERT_TRUE(getFileVersion(ZELTO_LIBRARY, major, minor, build, revision));
    EXPECT_EQ(QString("%1.%2.%3.%4").arg(major).arg(minor).arg(build).arg(revision),
              QString(ZELTO_PROJECT_VERSION));
    // Files without the marker: another library of ours, a text, nothing.
    EXPECT_FALSE(getFileVersion(ZELTO_DRIVER, major, minor, build, revision));
    EXPECT_FALSE(getFileVersion(__FILE__, major, minor, build, revision));
    EXPECT_FALSE(getFileVersion("/nonexistent/libzelto.so", major, minor, build, revision));
}

} // namespace
