// run.sh --online keeps its stand-in services while the program that an
// update restarted ("zelto_loader /restart", a process of its own) runs with
// the same data folder, and no longer; a second run leaves the first alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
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
            const quint16 first = HeldPort(0).port();
            if (first < 1024 || first > 65530)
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
        EXPECT_TRUE(run.readAllStandardError().contains(
            QStringLiteral("run.sh: port %1 on 127.0.0.1 is in use").arg(port + offset).toUtf8()));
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
