/*
 * Drives the restart-browser message against a scripted process list and checks which programs it
 * asks to end, which it starts again, how often it polls and what can be pressed meanwhile. The
 * fixture installs its fake in place of the current BrowserProcesses and puts the previous one
 * back afterwards. A click starts the work, the event loop run by qWaitFor carries it on, and the
 * fake's lists and counters are then compared. The last two tests do without the fixture and use
 * the system's own process list.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "dialogs/MessageWindow.h"
#include "platform/BrowserProcesses.h"

namespace {

// A process list played by the test: processes end a number of polls
// after they were asked to, or never.
class FakeProcesses : public BrowserProcesses
{
public:
    struct Process {
        quint32 pid;
        QString name;
        QString path;
        // Readings of its program after the end request before it is gone;
        // -1 never ends.
        int endsAfter = 0;
        bool unreadable = false;   // another user's process
        bool refusesEnd = false;
        // The id goes to another program once this one has ended.
        QString reusedBy;
        bool endRequested = false;
        bool gone = false;
    };

    // Ended processes drop out of the list even when reusedBy is set, so a reused id shows through
    // executablePath alone. A failing call is still counted in lists and leaves entries untouched.
    bool list(QVector<Entry>& entries) override
    {
        ++lists;
        if (listFails)
            return false;
        entries.clear();
        for (const Process& process : processes) {
            if (!process.gone)
                entries.append(Entry { process.pid, process.name });
        }
        return true;
    }

    // Time in the fake advances by readings, not by the clock: after an end request, a reading
    // uses up one of endsAfter or, at 0, marks the process gone. With endsAfter 2 the first two
    // readings still return the path, lowering it to 1 and then 0, and the third reports the
    // process as gone. An unknown or unreadable id returns before the countdown, with an empty
    // path and the reason in error.
    QString executablePath(quint32 pid, QString& error) override
    {
        Process* process = find(pid);
        if (!process || process->unreadable) {
            error = QStringLiteral("Error 13 -> Permission denied");
            return QString();
        }
        if (process->endRequested && !process->gone && process->endsAfter >= 0) {
            if (process->endsAfter == 0)
                process->gone = true;
            else
                --process->endsAfter;
        }
        if (process->gone) {
            if (!process->reusedBy.isEmpty())
                return process->reusedBy;
            error = QStringLiteral("Error 2 -> No such file or directory");
            return QString();
        }
        return process->path;
    }

    // The id is noted before the outcome is decided, so ended also holds refused requests. A
    // refusal leaves endRequested false, which keeps the countdown in executablePath from
    // starting.
    bool requestEnd(quint32 pid, QString& error) override
    {
        ended.append(pid);
        Process* process = find(pid);
        if (!process || process->refusesEnd) {
            error = QStringLiteral("Error 1 -> Operation not permitted");
            return false;
        }
        process->endRequested = true;
        return true;
    }

    bool start(const QString& path, QString&) override
    {
        started.append(path);
        return true;
    }

    Process* find(quint32 pid)
    {
        for (Process& process : processes) {
            if (process.pid == pid)
                return &process;
        }
        return nullptr;
    }

    QVector<Process> processes;
    bool listFails = false;
    int lists = 0;
    QList<quint32> ended;
    QStringList started;
};

class RestartBrowsers : public ::testing::Test
{
protected:
    void SetUp() override { previous = BrowserProcesses::install(&fake); }
    // The fake belongs to the fixture, so the previous object has to be back before the fixture is
    // destroyed. Override cursors form a stack shared by the whole application; emptying it keeps
    // a wait cursor left by a failed test out of the next one.
    void TearDown() override
    {
        BrowserProcesses::install(previous);
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // Presses "Reiniciar navegadores ahora" and waits until the message has
    // closed; false when it stayed open.
    bool restart(MessageWindow& message, int waitMsecs = 30000)
    {
        message.show();
        message.findChild<QPushButton*>("pushButtonRestartBrowsers")->click();
        return QTest::qWaitFor([&message] { return !message.isVisible(); }, waitMsecs);
    }

    static FakeProcesses::Process process(quint32 pid, const char* name, const char* path, int endsAfter = 0)
    {
        FakeProcesses::Process p;
        p.pid = pid;
        p.name = QString::fromLatin1(name);
        p.path = QString::fromLatin1(path);
        p.endsAfter = endsAfter;
        return p;
    }

    FakeProcesses fake;
    BrowserProcesses* previous = nullptr;
};

TEST_F(RestartBrowsers, WithNoBrowserItPollsOnceStartsNothingAndCloses)
{
    fake.processes = { process(10, "bash", "/usr/bin/bash", -1), process(11, "Xorg", "/usr/lib/xorg/Xorg", -1) };
    MessageWindow message(MessageWindow::RestartBrowser);
    message.show();
    QElapsedTimer clock;
    clock.start();
    // The click is handled before it returns and no event loop runs until qWaitFor below, so the
    // checks in between see the waiting state before the message can close.
    message.findChild<QPushButton*>("pushButtonRestartBrowsers")->click();
    // Waiting: wait cursor, nothing to press.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_TRUE(message.isCheckingBrowsers());
    EXPECT_FALSE(message.findChild<QPushButton*>("closeButton")->isEnabled());
    EXPECT_FALSE(message.findChild<QPushButton*>("pushButtonRestartBrowsers")->isEnabled());
    EXPECT_FALSE(message.findChild<QPushButton*>("pushButtonCancelRestartBrowser")->isEnabled());

    ASSERT_TRUE(QTest::qWaitFor([&message] { return !message.isVisible(); }, 30000));
    // The default timing applies here, as setBrowserPolling is not called; the lower bound shows
    // that the window waited for its poll even with no browser to end.
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_EQ(message.browserPolls(), 1);
    EXPECT_TRUE(fake.ended.isEmpty());
    EXPECT_TRUE(fake.started.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(message.findChild<QPushButton*>("closeButton")->isEnabled());
}

TEST_F(RestartBrowsers, BrowsersThatEndAreStartedAgainFromTheirProgramFile)
{
    fake.processes = {
        process(20, "firefox-esr", "/usr/lib/firefox-esr/firefox-esr", 2),
        process(21, "firefox-esr", "/usr/lib/firefox-esr/firefox-esr", 1),
        process(30, "chrome", "/opt/google/chrome/chrome", 3),
        process(40, "bash", "/usr/bin/bash", -1),
    };
    MessageWindow message(MessageWindow::RestartBrowser);
    message.setBrowserPolling(10, 50);
    ASSERT_TRUE(restart(message));
    // Three processes are asked to end but two programs are started: ids 20 and 21 share one path,
    // which is started once.
    EXPECT_EQ(fake.ended, (QList<quint32> { 20, 21, 30 }));
    EXPECT_EQ(fake.started, (QStringList { "/usr/lib/firefox-esr/firefox-esr", "/opt/google/chrome/chrome" }));
    // Process 30 returns its path for three more readings after the request, hence the lower
    // bound. Staying under the limit of 50 shows that the wait finished early rather than by
    // running out.
    EXPECT_GE(message.browserPolls(), 3);
    EXPECT_LT(message.browserPolls(), 50);
    EXPECT_EQ(message.resultCode(), 0);
}

TEST_F(RestartBrowsers, ABrowserThatIgnoresTheRequestIsLeftRunningAfterTheLastPoll)
{
    fake.processes = {
        process(20, "firefox", "/usr/lib/firefox/firefox", 0),
        process(30, "chromium", "/usr/lib/chromium/chromium", -1),
    };
    MessageWindow message(MessageWindow::RestartBrowser);
    message.setBrowserPolling(5, 7);
    ASSERT_TRUE(restart(message));
    // The second polling number is the limit: process 30 with endsAfter -1 does not end, so
    // exactly 7 polls are made and the message closes all the same, starting just the browser that
    // ended.
    EXPECT_EQ(message.browserPolls(), 7);
    EXPECT_EQ(fake.started, QStringList { "/usr/lib/firefox/firefox" });
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RestartBrowsers, ProcessesItCannotReadOrEndAreLeftAlone)
{
    FakeProcesses::Process otherUser = process(20, "firefox-esr", "/usr/lib/firefox-esr/firefox-esr", 0);
    otherUser.unreadable = true;
    FakeProcesses::Process refusing = process(30, "chrome", "/opt/google/chrome/chrome", 0);
    refusing.refusesEnd = true;
    fake.processes = { otherUser, refusing };
    MessageWindow message(MessageWindow::RestartBrowser);
    message.setBrowserPolling(5, 4);
    ASSERT_TRUE(restart(message));
    // The unreadable one is never asked; the refusing one keeps running,
    // so the polls run their course and neither is started.
    EXPECT_EQ(fake.ended, QList<quint32> { 30 });
    EXPECT_TRUE(fake.started.isEmpty());
    EXPECT_EQ(message.browserPolls(), 4);
}

TEST_F(RestartBrowsers, AnIdTakenOverByAnotherProgramCountsAsEnded)
{
    FakeProcesses::Process chrome = process(30, "chrome", "/opt/google/chrome/chrome", 1);
    // The first reading after the request still gives chrome and lowers endsAfter to 0; the second
    // gives /usr/bin/sleep. A changed path under the same id must count as ended, or the wait
    // would run to its limit of 50 polls.
    chrome.reusedBy = QStringLiteral("/usr/bin/sleep");
    fake.processes = { chrome };
    MessageWindow message(MessageWindow::RestartBrowser);
    message.setBrowserPolling(5, 50);
    ASSERT_TRUE(restart(message));
    EXPECT_EQ(fake.started, QStringList { "/opt/google/chrome/chrome" });
    EXPECT_LT(message.browserPolls(), 10);
}

TEST_F(RestartBrowsers, WithoutAProcessListTheMessageStaysAsItWas)
{
    fake.listFails = true;
    MessageWindow message(MessageWindow::RestartBrowser);
    EXPECT_FALSE(restart(message, 300));
    EXPECT_TRUE(message.isVisible());
    EXPECT_FALSE(message.isCheckingBrowsers());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(message.findChild<QPushButton*>("pushButtonRestartBrowsers")->isEnabled());
    EXPECT_TRUE(fake.ended.isEmpty());
}

TEST_F(RestartBrowsers, NothingEndsTheMessageWhileItWaits)
{
    fake.processes = { process(20, "firefox", "/usr/lib/firefox/firefox", 3) };
    MessageWindow message(MessageWindow::RestartBrowser);
    message.setBrowserPolling(20, 50);
    message.show();
    message.findChild<QPushButton*>("pushButtonRestartBrowsers")->click();
    // A second press and Escape change nothing.
    message.findChild<QPushButton*>("pushButtonRestartBrowsers")->click();
    QTest::keyClick(&message, Qt::Key_Escape);
    EXPECT_TRUE(message.isVisible());
    EXPECT_EQ(fake.lists, 1);
    ASSERT_TRUE(QTest::qWaitFor([&message] { return !message.isVisible(); }, 30000));
    EXPECT_EQ(fake.started, QStringList { "/usr/lib/firefox/firefox" });
}

TEST(RestartBrowsersSystem, TheSystemListSeesThisProcess)
{
    BrowserProcesses* system = BrowserProcesses::instance();
    QVector<BrowserProcesses::Entry> entries;
    ASSERT_TRUE(system->list(entries));
    const quint32 self = static_cast<quint32>(QCoreApplication::applicationPid());
    bool found = false;
    for (const auto& entry : entries)
        found = found || entry.pid == self;
    EXPECT_TRUE(found);
    QString error;
    EXPECT_EQ(system->executablePath(self, error), QCoreApplication::applicationFilePath());
    // It never asks itself to end.
    EXPECT_FALSE(system->requestEnd(self, error));
    QString gone;
    // This id lies far above the highest one Linux hands out, so no process can have it and the
    // lookup must fail with an empty path and a text in error.
    EXPECT_TRUE(system->executablePath(0x7ffffff0u, gone).isEmpty());
    EXPECT_TRUE(gone.startsWith("Error ")) << gone.toStdString();
}

TEST(RestartBrowsersSystem, AProcessAskedToEndEnds)
{
    QProcess child;
    // The child would run for 30 seconds by itself, so finishing within the 5 seconds below comes
    // from the request. QProcess reports a process ended by a signal as CrashExit, which tells
    // this from a normal exit.
    child.start(QStringLiteral("/bin/sleep"), { QStringLiteral("30") });
    ASSERT_TRUE(child.waitForStarted());
    BrowserProcesses* system = BrowserProcesses::instance();
    QString error;
    EXPECT_FALSE(system->executablePath(static_cast<quint32>(child.processId()), error).isEmpty());
    ASSERT_TRUE(system->requestEnd(static_cast<quint32>(child.processId()), error)) << error.toStdString();
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
}

} // namespace
