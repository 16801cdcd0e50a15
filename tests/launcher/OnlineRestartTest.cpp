// run.sh --online keeps its stand-in services while the program that an
// update restarted ("zelto_loader /restart", a process of its own) runs with
// the same data folder, and no longer; a second run leaves the first alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool writeFile(const QString& path, const QByteArray& contents, bool executable = false)
{
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly))
        return false;
    file.write(contents);
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// A loader that runs until its stop file appears.
bool writeFakeLoader(const QString& path)
{
    return writeFile(path, "#!/bin/sh\nwhile [ ! -e \"$STOP\" ]; do sleep 0.05; done\n", true);
}

void startLoader(QProcess& process, const QString& loader, const QString& dataHome, const QString& stop)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", dataHome);
    env.insert("STOP", stop);
    process.setProcessEnvironment(env);
    process.start(loader, {"/restart"});
}

void startWaiter(QProcess& waiter, const QString& build, const QString& dataHome)
{
    waiter.start("bash", {"-c", "source \"$1\"; wait_for_restarted_program \"$2\" \"$3\"; echo waited", "_",
                          QStringLiteral(ZELTO_SOURCE_DIR "/scripts/online-restart.sh"), build, dataHome});
}

// A listening socket on 127.0.0.1 for as long as it lives; port 0 takes a
// free one.
class HeldPort
{
public:
    explicit HeldPort(quint16 wanted)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(wanted);
        socklen_t size = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(m_fd, 1) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~HeldPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// No event loop runs here: the condition is polled.
template <typename Condition>
bool waitFor(Condition condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The first port of the kernel's range for outgoing connections.
int firstOutgoingPort()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    const QList<QByteArray> ends =
        range.open(QIODevice::ReadOnly) ? range.readAll().simplified().split(' ') : QList<QByteArray>();
    return ends.isEmpty() ? 32768 : ends.first().toInt();
}

// The first of three free ports in a row on 127.0.0.1, below the range of
// outgoing connections where it can, so that no connection of a test beside
// this one takes one of them meanwhile.
quint16 freePorts()
{
    const int below = firstOutgoingPort();
    for (int tries = 0; tries < 200; ++tries) {
        const int first = below > 11000 ? QRandomGenerator::global()->bounded(10000, below - 3)
                                        : HeldPort(0).port();
        if (first < 1024 || first > 65530)
            continue;
        HeldPort a(first), b(first + 1), c(first + 2);
        if (a.port() && b.port() && c.port())
            return static_cast<quint16>(first);
    }
    return 0;
}

bool listens(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return connected;
}

// A copy of the tree whose installing and building do nothing, with a build
// folder holding the real stand-in services (without the release they offer)
// and a loader that runs until "$MARKS/stop" appears (or the folder of
// marks goes, so that a failed test leaves nothing running). With RESTART set, the
// loader instead starts itself again as "Reiniciar Zelto" does (by its
// resolved path, with "/restart") and ends. Each run gets a folder of marks.
class OnlineRunTree
{
public:
    OnlineRunTree()
    {
        const QString tree = path();
        const QString bin = tree + "/build/bin";
        m_valid = QDir().mkpath(tree + "/scripts")
                  && QFile::copy(ZELTO_SOURCE_DIR "/scripts/run.sh", tree + "/scripts/run.sh")
                  && QFile::copy(ZELTO_SOURCE_DIR "/scripts/online-restart.sh", tree + "/scripts/online-restart.sh")
                  && QFile::copy(ZELTO_SOURCE_DIR "/CMakeLists.txt", tree + "/CMakeLists.txt")
                  && writeFile(tree + "/scripts/setup-deps.sh", "touch \"$MARKS/installed\"\n")
                  && writeFile(tree + "/scripts/build.sh", "touch \"$MARKS/built\"\n")
                  && writeFile(bin + "/zelto_services_standin",
                                "#!/bin/sh\n"
                                "while [ $# -gt 0 ]; do\n"
                                "  case \"$1\" in --port) port=\"$2\";; --ca-out) ca=\"$2\";; esac\n"
                                "  shift\n"
                                "done\n"
                                "touch \"$MARKS/standin\"\n"
                                "exec '" ZELTO_BUILD_DIR "/bin/zelto_services_standin' --port \"$port\" --ca-out \"$ca\"\n",
                                true)
                  && writeFile(bin + "/zelto_loader",
                               "#!/bin/sh\n"
                               "if [ -n \"$RESTART\" ] && [ \"$1\" != /restart ]; then\n"
                               "  \"$(readlink -f \"$0\")\" /restart &\n"
                               "  exit 0\n"
                               "fi\n"
                               "touch \"$MARKS/running\"\n"
                               "while [ ! -e \"$MARKS/stop\" ] && [ -d \"$MARKS\" ]; do sleep 0.05; done\n",
                               true);
    }
    ~OnlineRunTree()
    {
        // Whatever a failed test left running ends.
        for (const QString& marks : m_marks)
            QFile(marks + "/stop").open(QIODevice::WriteOnly);
        for (auto& run : m_runs)
            run->waitForFinished(30000);
    }
    bool isValid() const { return m_valid; }
    QString path() const { return m_root.path() + "/tree"; }
    QString dataHome() const { return path() + "/build/online-data"; }
    QString offlineDataHome() const { return m_root.path() + "/offline-data"; }

    // Starts scripts/run.sh --online (the script at `tree`, a path to this
    // tree) on the ports from `port`; returns the run's folder of marks.
    QProcess& start(const QString& tree, quint16 port, QString& marks, bool restart = false)
    {
        marks = m_root.path() + "/marks" + QString::number(m_runs.size());
        QDir().mkpath(marks);
        m_marks << marks;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("ZELTO_BUILD_DIR");
        // The offline program's data folder is the tree's own, not the user's.
        env.insert("XDG_DATA_HOME", offlineDataHome());
        env.insert("ZELTO_STANDIN_PORT", QString::number(port));
        env.insert("MARKS", marks);
        if (restart)
            env.insert("RESTART", "1");
        m_runs.push_back(std::make_unique<QProcess>());
        QProcess& run = *m_runs.back();
        run.setProcessEnvironment(env);
        run.start("bash", {tree + "/scripts/run.sh", "--online"});
        run.waitForStarted(30000);
        return run;
    }

private:
    QTemporaryDir m_root;
    bool m_valid = false;
    QStringList m_marks;
    std::vector<std::unique_ptr<QProcess>> m_runs;
};

}  // namespace

TEST(OnlineRestart, TheServicesWaitForTheRestartedProgramOfTheirOwnDataFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Characters that mean something to a pattern or to the shell.
    const QString build = root.path() + "/b.uild (1)+";
    const QString loader = build + "/bin/zelto_loader";
    ASSERT_TRUE(writeFakeLoader(loader));
    const QString data = root.path() + "/online data";
    const QString stop = root.path() + "/stop";
    const QString otherStop = root.path() + "/stop-other";

    // Nothing restarted: no wait.
    QProcess waiter;
    startWaiter(waiter, build, data);
    ASSERT_TRUE(waiter.waitForFinished(30000));
    EXPECT_EQ(waiter.readAllStandardOutput().trimmed(), QByteArray("waited"));

    // Another run's restarted program (another data folder) is not waited for.
    QProcess other;
    startLoader(other, loader, root.path() + "/other data", otherStop);
    ASSERT_TRUE(other.waitForStarted(30000));
    QProcess restarted;
    startLoader(restarted, loader, data, stop);
    ASSERT_TRUE(restarted.waitForStarted(30000));

    startWaiter(waiter, build, data);
    ASSERT_TRUE(waiter.waitForStarted(30000));
    // The restarted program runs: the waiter stays.
    EXPECT_FALSE(waiter.waitForFinished(1500));
    QFile(stop).open(QIODevice::WriteOnly);
    ASSERT_TRUE(restarted.waitForFinished(30000));
    ASSERT_TRUE(waiter.waitForFinished(30000));
    EXPECT_EQ(waiter.readAllStandardOutput().trimmed(), QByteArray("waited"));
    EXPECT_EQ(other.state(), QProcess::Running);

    QFile(otherStop).open(QIODevice::WriteOnly);
    EXPECT_TRUE(other.waitForFinished(30000));
}

// The launcher restarts the program by its resolved path: the services
// wait for it however the build folder and the data folder were named.
TEST(OnlineRestart, TheRestartedProgramIsFollowedByItsResolvedPath)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString build = root.path() + "/build";
    const QString loader = build + "/bin/zelto_loader";
    ASSERT_TRUE(writeFakeLoader(loader));
    const QString linked = root.path() + "/linked build";
    ASSERT_TRUE(QFile::link(build, linked));
    const QString stop = root.path() + "/stop";

    QProcess restarted;
    startLoader(restarted, loader, build + "/online-data", stop);
    ASSERT_TRUE(restarted.waitForStarted(30000));
    QProcess waiter;
    startWaiter(waiter, linked, linked + "/online-data");
    ASSERT_TRUE(waiter.waitForStarted(30000));
    EXPECT_FALSE(waiter.waitForFinished(1500)) << "the services did not wait for the restarted program";
    QFile(stop).open(QIODevice::WriteOnly);
    ASSERT_TRUE(restarted.waitForFinished(30000));
    ASSERT_TRUE(waiter.waitForFinished(30000));
    EXPECT_EQ(waiter.readAllStandardOutput().trimmed(), QByteArray("waited"));
}

// A restarted program that has ended but that its parent has not reaped yet
// (as an orphan's new parent may take a while to) is no longer waited for.
TEST(OnlineRestart, AnEndedProgramNotYetReapedIsNotWaitedFor)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString build = root.path() + "/build";
    const QString loader = build + "/bin/zelto_loader";
    ASSERT_TRUE(writeFakeLoader(loader));
    const QString data = root.path() + "/online-data";
    const QString stop = root.path() + "/stop";

    // A parent that never reaps the loader it starts.
    QProcess parent;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", data);
    env.insert("STOP", stop);
    parent.setProcessEnvironment(env);
    parent.start("bash", {"-c", "\"$0\" /restart & exec sleep 120", loader});
    ASSERT_TRUE(parent.waitForStarted(30000));
    QProcess waiter;
    startWaiter(waiter, build, data);
    ASSERT_TRUE(waiter.waitForStarted(30000));
    EXPECT_FALSE(waiter.waitForFinished(1500)) << "the services did not wait for the restarted program";
    QFile(stop).open(QIODevice::WriteOnly);
    EXPECT_TRUE(waiter.waitForFinished(30000)) << "the services waited for an ended program";
    EXPECT_EQ(waiter.readAllStandardOutput().trimmed(), QByteArray("waited"));
    parent.kill();
    parent.waitForFinished(30000);
}

// A second run.sh --online, while the first one's services hold the port,
// says so and stops before it touches the first run's files (the authority
// the program trusts, the overrides) or starts services of its own. The
// script runs in a copy of the tree whose installing and building do
// nothing, so only its own steps run.
TEST(OnlineRun, ASecondRunStopsAtTheFirstOnesPortAndLeavesItsFilesAlone)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString tree = root.path() + "/tree";
    ASSERT_TRUE(QDir().mkpath(tree + "/scripts"));
    ASSERT_TRUE(QFile::copy(ZELTO_SOURCE_DIR "/scripts/run.sh", tree + "/scripts/run.sh"));
    ASSERT_TRUE(QFile::copy(ZELTO_SOURCE_DIR "/scripts/online-restart.sh", tree + "/scripts/online-restart.sh"));
    ASSERT_TRUE(QFile::copy(ZELTO_SOURCE_DIR "/CMakeLists.txt", tree + "/CMakeLists.txt"));
    for (const char* step : {"setup-deps.sh", "build.sh"})
        ASSERT_TRUE(writeFile(tree + "/scripts/" + step, "exit 0\n"));
    const QString build = root.path() + "/build";
    const QString started = root.path() + "/standin-started";
    ASSERT_TRUE(writeFile(build + "/bin/zelto_services_standin",
                          "#!/bin/sh\ntouch '" + started.toUtf8() + "'\nexit 1\n", true));
    ASSERT_TRUE(writeFile(build + "/bin/zelto_loader", "#!/bin/sh\nexit 0\n", true));
    const QString ca = build + "/online-data/standin-ca.pem";
    const QString overrides = build + "/online-data/Orvantis/Zelto/testing_settings.xml";
    ASSERT_TRUE(writeFile(ca, "the first run's authority\n"));
    ASSERT_TRUE(writeFile(overrides, "the first run's overrides\n"));

    // Each of the three ports, held in turn, stops it.
    for (int offset : {0, 1, 2}) {
        SCOPED_TRACE(offset);
        std::unique_ptr<HeldPort> held;
        quint16 port = 0;
        // Three ports in a row, the one at the offset held.
        for (int tries = 0; tries < 50 && !port; ++tries) {
            const quint16 first = freePorts();
            if (!first)
                continue;
            held = std::make_unique<HeldPort>(static_cast<quint16>(first + offset));
            if (held->port())
                port = first;
        }
        ASSERT_NE(port, 0);

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZELTO_BUILD_DIR", build);
        env.insert("ZELTO_STANDIN_PORT", QString::number(port));
        run.setProcessEnvironment(env);
        run.start("bash", {tree + "/scripts/run.sh", "--online"});
        ASSERT_TRUE(run.waitForFinished(60000));
        EXPECT_EQ(run.exitCode(), 1);
        const QByteArray said = run.readAllStandardError();
        EXPECT_TRUE(said.contains(QStringLiteral("run.sh: port %1 on 127.0.0.1 is in use").arg(port + offset).toUtf8()))
            << said.toStdString();
        EXPECT_EQ(readFile(ca), QByteArray("the first run's authority\n"));
        EXPECT_EQ(readFile(overrides), QByteArray("the first run's overrides\n"));
        EXPECT_FALSE(QFileInfo::exists(started));
    }
}

// The stand-in program itself, started on a port in use, ends without
// writing its authority over the file of the stand-in that listens there.
TEST(OnlineRun, AStandInThatCannotListenLeavesTheAuthorityFileAlone)
{
    const QString standin = QStringLiteral(ZELTO_BUILD_DIR "/bin/zelto_services_standin");
    ASSERT_TRUE(QFileInfo::exists(standin)) << standin.toStdString();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString ca = root.path() + "/standin-ca.pem";
    ASSERT_TRUE(writeFile(ca, "the first run's authority\n"));
    HeldPort held(0);
    ASSERT_NE(held.port(), 0);
    ASSERT_LE(held.port(), 65533);

    QProcess run;
    run.start(standin, {"--port", QString::number(held.port()), "--ca-out", ca});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_TRUE(run.readAllStandardError().contains("cannot listen"));
    EXPECT_EQ(readFile(ca), QByteArray("the first run's authority\n"));
}

// While one run.sh --online runs, a second one of the same build refuses
// whatever its port, before it writes anything, and points nowhere that
// would lead to the first run's files: on its own ports it would write the
// first run's authority and overrides, and its program would hand over to
// the first one's window. Once the first run ends, the next one starts.
TEST(OnlineRun, ASecondRunBesideTheFirstRefusesOnAnyPort)
{
    OnlineRunTree tree;
    ASSERT_TRUE(tree.isValid());
    const quint16 firstPort = freePorts();
    ASSERT_NE(firstPort, 0);
    QString firstMarks;
    QProcess& first = tree.start(tree.path(), firstPort, firstMarks);
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(firstMarks + "/running"); }, 60000))
        << first.readAllStandardError().toStdString();
    const QString ca = tree.dataHome() + "/standin-ca.pem";
    const QString overrides = tree.dataHome() + "/Orvantis/Zelto/testing_settings.xml";
    const QByteArray firstCa = readFile(ca);
    const QByteArray firstOverrides = readFile(overrides);
    ASSERT_TRUE(firstCa.contains("BEGIN CERTIFICATE"));
    ASSERT_TRUE(firstOverrides.contains(QStringLiteral("127.0.0.1:%1").arg(firstPort).toUtf8()));

    const quint16 secondPort = freePorts();
    ASSERT_NE(secondPort, 0);
    QString secondMarks;
    QProcess& second = tree.start(tree.path(), secondPort, secondMarks);
    ASSERT_TRUE(second.waitForFinished(60000)) << "the second run went on beside the first";
    EXPECT_EQ(second.exitCode(), 1);
    const QByteArray said = second.readAllStandardError();
    EXPECT_TRUE(said.contains("another run.sh --online runs with the data folder")) << said.toStdString();
    EXPECT_FALSE(said.contains("ZELTO_STANDIN_PORT")) << said.toStdString();
    EXPECT_EQ(readFile(ca), firstCa);
    EXPECT_EQ(readFile(overrides), firstOverrides);
    EXPECT_FALSE(QFileInfo::exists(secondMarks + "/standin"));
    EXPECT_FALSE(QFileInfo::exists(secondMarks + "/running"));
    EXPECT_TRUE(listens(firstPort)) << "the first run's services stopped";
    EXPECT_EQ(first.state(), QProcess::Running);

    QFile(firstMarks + "/stop").open(QIODevice::WriteOnly);
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0);

    QString thirdMarks;
    QProcess& third = tree.start(tree.path(), secondPort, thirdMarks);
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(thirdMarks + "/running"); }, 60000))
        << third.readAllStandardError().toStdString();
    EXPECT_TRUE(readFile(overrides).contains(QStringLiteral("127.0.0.1:%1").arg(secondPort).toUtf8()));
    QFile(thirdMarks + "/stop").open(QIODevice::WriteOnly);
    ASSERT_TRUE(third.waitForFinished(60000));
    EXPECT_EQ(third.exitCode(), 0);
}

// From a checkout reached through a symbolic link, the program restarted
// after an update runs by the resolved path; the services stay while it
// runs and stop with it.
TEST(OnlineRun, TheServicesStayWithTheProgramRestartedInASymlinkedCheckout)
{
    OnlineRunTree tree;
    ASSERT_TRUE(tree.isValid());
    const QString linked = QFileInfo(tree.path()).path() + "/linked tree";
    ASSERT_TRUE(QFile::link(tree.path(), linked));
    const quint16 port = freePorts();
    ASSERT_NE(port, 0);
    QString marks;
    QProcess& run = tree.start(linked, port, marks, true);
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(marks + "/running"); }, 60000))
        << run.readAllStandardError().toStdString();
    EXPECT_FALSE(run.waitForFinished(1500)) << "the run ended under the restarted program";
    EXPECT_TRUE(listens(port)) << "the services stopped under the restarted program";

    QFile(marks + "/stop").open(QIODevice::WriteOnly);
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_FALSE(listens(port));
}

// Beside a program that runs with the user's data folder (its lock held), a
// start only brings that program's window forward: it neither installs nor
// builds, so it is quick. Without one, it does both first.
TEST(OfflineRun, AStartBesideTheRunningProgramNeitherInstallsNorBuilds)
{
    OnlineRunTree tree;
    ASSERT_TRUE(tree.isValid());
    QTemporaryDir dataHome;
    const QString folder = dataHome.path() + "/Orvantis/Zelto";
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char* name;
        bool held;
        bool builds;
    } rows[] = { { "a program runs", true, false }, { "none runs", false, true } };
    int run = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int lock = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(lock, 0);
        if (row.held) {
            ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        }
        const QString marks = dataHome.path() + "/marks" + QString::number(run++);
        ASSERT_TRUE(QDir().mkpath(marks));
        // The stand-in loader ends at once.
        QFile(marks + "/stop").open(QIODevice::WriteOnly);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("ZELTO_BUILD_DIR");
        env.insert("XDG_DATA_HOME", dataHome.path());
        env.insert("MARKS", marks);
        QProcess start;
        start.setProcessEnvironment(env);
        start.start("bash", { tree.path() + "/scripts/run.sh" });
        const bool finished = start.waitForFinished(60000);
        ::close(lock);
        ASSERT_TRUE(finished);
        EXPECT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
        EXPECT_TRUE(QFileInfo::exists(marks + "/running"));
        EXPECT_EQ(QFileInfo::exists(marks + "/installed"), row.builds);
        EXPECT_EQ(QFileInfo::exists(marks + "/built"), row.builds);
    }
}

namespace {

// Holds the lock a running program holds on its data folder, for as long
// as it lives.
class HeldDataFolder
{
public:
    explicit HeldDataFolder(const QString& folder)
    {
        QDir().mkpath(folder);
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldDataFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldDataFolder(const HeldDataFolder&) = delete;
    HeldDataFolder& operator=(const HeldDataFolder&) = delete;
    bool held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

}  // namespace

// scripts/run.sh beside a program of the same checkout leaves one program:
// offline beside run.sh --online brings that one's window forward (or says
// that it is starting and ends), and --online beside an offline program says
// so and ends; neither installs, builds nor starts the stand-in services.
TEST(OfflineRun, BesideAnOnlineRunOneProgramIsLeft)
{
    OnlineRunTree tree;
    ASSERT_TRUE(tree.isValid());
    const quint16 port = freePorts();
    ASSERT_NE(port, 0);
    QString onlineMarks;
    QProcess& online = tree.start(tree.path(), port, onlineMarks);
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(onlineMarks + "/running"); }, 60000))
        << online.readAllStandardError().toStdString();

    const struct {
        const char* name;
        bool programHoldsItsFolder;
        int exitCode;
        bool loaderRuns;
        const char* said;
    } rows[] = {
        { "its program runs", true, 0, true, "its window comes forward" },
        { "its program is not up yet", false, 1, false, "run.sh --online runs" },
    };
    int run = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<HeldDataFolder> program;
        if (row.programHoldsItsFolder) {
            program = std::make_unique<HeldDataFolder>(tree.dataHome() + "/Orvantis/Zelto");
            ASSERT_TRUE(program->held());
        }
        const QString marks = tree.offlineDataHome() + "/marks" + QString::number(run++);
        ASSERT_TRUE(QDir().mkpath(marks));
        QFile(marks + "/stop").open(QIODevice::WriteOnly);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("ZELTO_BUILD_DIR");
        env.insert("XDG_DATA_HOME", tree.offlineDataHome());
        env.insert("MARKS", marks);
        QProcess start;
        start.setProcessEnvironment(env);
        start.start("bash", { tree.path() + "/scripts/run.sh" });
        ASSERT_TRUE(start.waitForFinished(60000));
        const QByteArray said = start.readAllStandardError();
        EXPECT_EQ(start.exitCode(), row.exitCode) << said.toStdString();
        EXPECT_TRUE(said.contains(row.said)) << said.toStdString();
        EXPECT_EQ(QFileInfo::exists(marks + "/running"), row.loaderRuns);
        EXPECT_FALSE(QFileInfo::exists(marks + "/installed"));
        EXPECT_FALSE(QFileInfo::exists(marks + "/built"));
        EXPECT_EQ(online.state(), QProcess::Running);
    }
    QFile(onlineMarks + "/stop").open(QIODevice::WriteOnly);
    EXPECT_TRUE(online.waitForFinished(60000));
}

TEST(OnlineRun, BesideARunningOfflineProgramItSaysSoAndEnds)
{
    OnlineRunTree tree;
    ASSERT_TRUE(tree.isValid());
    HeldDataFolder offline(tree.offlineDataHome() + "/Orvantis/Zelto");
    ASSERT_TRUE(offline.held());
    const quint16 port = freePorts();
    ASSERT_NE(port, 0);
    QString marks;
    QProcess& run = tree.start(tree.path(), port, marks);
    ASSERT_TRUE(run.waitForFinished(60000)) << "a second program started beside the offline one";
    const QByteArray said = run.readAllStandardError();
    EXPECT_EQ(run.exitCode(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains("run.sh: Zelto runs offline")) << said.toStdString();
    for (const char* mark : { "installed", "built", "standin", "running" })
        EXPECT_FALSE(QFileInfo::exists(marks + "/" + mark)) << mark;
}
