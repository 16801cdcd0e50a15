// run.sh --online keeps its stand-in services while the program that an
// update restarted ("zelto_loader /restart", a process of its own) runs with
// the same data folder, and no longer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A loader that runs until its stop file appears.
bool writeFakeLoader(const QString& path)
{
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\nwhile [ ! -e \"$STOP\" ]; do sleep 0.05; done\n");
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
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
