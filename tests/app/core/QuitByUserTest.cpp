// A quit proves a program folder on trial only when it is the user's: made
// while the user's own input is handled, never by the program's own code.
#include "core/QtSingleApplication.h"
#include "platform/OwnProcesses.h"

#include "FreshProcess.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

TEST(QuitByUser, OnlyTheUsersOwnInputAsksToQuit)
{
    if (!FreshProcess::inside())
        return FreshProcess::runCurrentTest();
    int argc = 1;
    char name[] = "quit_test";
    char* argv[] = { name, nullptr };
    QtSingleApplication app(argc, argv);
    QPushButton quit(QStringLiteral("Salir"));
    QObject::connect(&quit, &QPushButton::clicked, [] { QtSingleApplication::quitByUser(); });
    quit.show();

    // The program's own code runs the quit, as a menu action triggered from
    // a timer would.
    QTimer::singleShot(0, &quit, [&quit] { quit.click(); });
    EXPECT_EQ(0, app.exec());
    EXPECT_FALSE(app.quitAskedByUser());

    // The user clicks it.
    QTimer::singleShot(0, &quit, [&quit] { QTest::mouseClick(&quit, Qt::LeftButton); });
    EXPECT_EQ(0, app.exec());
    EXPECT_TRUE(app.quitAskedByUser());
}

// A process the program started is its own however it runs: attached, or
// left behind by a shell that ended (re-parented away from the program),
// which it tells by the mark of the run the process carries. A process it
// did not start, or one that dropped the mark and left the program, is not.
TEST(QuitByUser, EveryProcessTheProgramStartedIsItsOwn)
{
    if (!FreshProcess::inside())
        return FreshProcess::runCurrentTest();
    OwnProcesses::markChildren();
    QList<qint64> started;
    // The pid a shell prints of a process it leaves in the background.
    const auto leftBehind = [&started](const QStringList& command) -> qint64 {
        QProcess shell;
        shell.start(command.first(), command.mid(1));
        if (!shell.waitForFinished(30000))
            return -1;
        const qint64 pid = shell.readAllStandardOutput().trimmed().toLongLong();
        if (pid <= 0)
            return -1;
        started << pid;
        // Asked only once it runs sleep: in the middle of its exec a process
        // shows no environment, as one that has ended.
        const QString cmdline = QStringLiteral("/proc/%1/cmdline").arg(pid);
        const bool runs = QTest::qWaitFor([&cmdline] {
            QFile file(cmdline);
            return file.open(QIODevice::ReadOnly) && file.readAll().startsWith("sleep");
        }, 30000);
        return runs ? pid : -1;
    };
    QProcess attached;
    QProcessEnvironment unmarked = QProcessEnvironment::systemEnvironment();
    unmarked.remove(OwnProcesses::kMarkVariable);
    attached.setProcessEnvironment(unmarked);
    attached.start("sleep", { "60" });
    ASSERT_TRUE(attached.waitForStarted());

    const struct {
        const char* what;
        qint64 pid;
        bool own;
    } rows[] = {
        { "this process", qint64(::getpid()), true },
        { "a child without the mark", attached.processId(), true },
        { "left behind by a shell", leftBehind({ "sh", "-c", "sleep 60 & echo $!" }), true },
        { "left behind, without the mark", leftBehind({ "env", "-u", OwnProcesses::kMarkVariable, "sh", "-c",
                                                        "sleep 60 & echo $!" }), false },
        { "the process that started this one", qint64(::getppid()), false },
        { "one that cannot be looked at", 0, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_GE(row.pid, 0);
        EXPECT_EQ(row.own, OwnProcesses::isOwn(row.pid));
    }
    for (qint64 pid : started)
        ::kill(pid_t(pid), SIGKILL);
    attached.kill();
    attached.waitForFinished();
}
