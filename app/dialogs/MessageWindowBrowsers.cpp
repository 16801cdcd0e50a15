// The restart-browsers page: the running browsers are asked to end, polled
// until they have, and started again from their program files.

#include "dialogs/MessageWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "log/AppLog.h"
#include "platform/BrowserProcesses.h"
#include "ui_MessageWindow.h"

namespace {

AppLogger* systemLog()
{
    return AppLog::instance()->system();
}

} // namespace

// Negative intervals become 0 and fewer than one poll becomes 1, so (-5, 0) gives an interval of 0
// ms and a single poll. Both fields are read again at each poll, so a call during a wait changes
// that wait too.
void MessageWindow::setBrowserPolling(int intervalMsecs, int maxPolls)
{
    browserPollInterval = qMax(0, intervalMsecs);
    maxBrowserPolls = qMax(1, maxPolls);
}

// Switched off when the wait begins and on again in finishBrowserRestart, so the two calls have to
// stay paired.
void MessageWindow::setBrowserButtonsEnabled(bool enabled)
{
    closeButton->setEnabled(enabled);
    ui->pushButtonRestartBrowsers->setEnabled(enabled);
    ui->pushButtonCancelRestartBrowser->setEnabled(enabled);
}

// Works from one snapshot of the process list and returns without waiting: the timer started at
// the end carries the work on in slotTimeoutCheckBrowsers.
void MessageWindow::slotRestartBrowsers()
{
    // A second request during the wait would clear the paths and pids the polls compare against,
    // and would start a second chain of timers.
    if (checkingBrowsers)
        return;
    for (Browser& browser : browsers) {
        browser.path.clear();
        browser.wasRunning = false;
        browser.stillRunning = false;
        browser.pids.clear();
    }

    BrowserProcesses* processes = BrowserProcesses::instance();
    QVector<BrowserProcesses::Entry> entries;
    // Leaves before the cursor, the buttons or checkingBrowsers are touched, so the page can be
    // used for another try.
    if (!processes->list(entries)) {
        systemLog()->warn("Can not query other browser process status");
        return;
    }

    for (Browser& browser : browsers) {
        QVector<quint32> pids;
        for (const BrowserProcesses::Entry& entry : entries) {
            if (browser.programNames.contains(entry.name, Qt::CaseInsensitive))
                pids.append(entry.pid);
        }
        // With no matching process the list is empty and wasRunning stays false, which keeps this
        // browser out of the polls and out of the restart.
        closeBrowser(browser, pids);
    }

    systemLog()->warn("Preparing timeout for browser restart");
    // A browser counts as running until a poll finds otherwise.
    for (Browser& browser : browsers)
        browser.stillRunning = browser.wasRunning;
    checkingBrowsers = true;
    browserPollCount = 0;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack in Qt; the flag makes sure this one is taken off once.
    waitCursorSet = true;
    setBrowserButtonsEnabled(false);
    // Started even when no browser was found: the first poll then sees none running and goes
    // straight on to finishBrowserRestart.
    QTimer::singleShot(browserPollInterval, this, &MessageWindow::slotTimeoutCheckBrowsers);
}

void MessageWindow::closeBrowser(Browser& browser, const QVector<quint32>& pids)
{
    BrowserProcesses* processes = BrowserProcesses::instance();
    const QString label = QLatin1String(browser.label);
    bool closeRequested = false;
    for (quint32 pid : pids) {
        QString error;
        const QString path = processes->executablePath(pid, error);
        if (path.isEmpty()) {
            // Another user's browser, or one that has just ended: left alone.
            systemLog()->warn(QStringLiteral(">>OpenProcess %1 %2").arg(browser.programNames.first(), error));
            systemLog()->warn(QStringLiteral("Can not open %1 process").arg(label));
            continue;
        }
        // Kept while the process still exists: pollBrowser compares against this path and
        // finishBrowserRestart starts the program from it.
        browser.path = path;
        // Set before the request to end is made, so a browser that could not be asked is polled as
        // well and is not started a second time while it lives.
        browser.wasRunning = true;
        browser.pids.append(pid);
        if (processes->requestEnd(pid, error)) {
            closeRequested = true;
        } else {
            systemLog()->warn(QStringLiteral(">>kill %1 %2").arg(browser.programNames.first(), error));
            systemLog()->warn(QStringLiteral("Error closing %1 browser (%2)").arg(label, error));
        }
    }
    if (closeRequested) {
        systemLog()->info(QStringLiteral("Send close messages to %1 window").arg(label));
        // One short pause for each browser that accepted a request; it blocks the calling thread.
        QThread::msleep(10);
    }
}

void MessageWindow::pollBrowser(Browser& browser)
{
    // Alive while one of the processes asked to close still runs the same
    // program (an id taken over by another program does not count).
    BrowserProcesses* processes = BrowserProcesses::instance();
    browser.stillRunning = false;
    for (quint32 pid : browser.pids) {
        QString error;
        // closeBrowser stores only non-empty paths, so an empty answer for a process that has gone
        // cannot match.
        if (processes->executablePath(pid, error) == browser.path) {
            browser.stillRunning = true;
            break;
        }
    }
}

void MessageWindow::slotTimeoutCheckBrowsers()
{
    ++browserPollCount;
    if (checkingBrowsers) {
        bool anyRunning = false;
        for (Browser& browser : browsers) {
            if (browser.wasRunning)
                pollBrowser(browser);
            anyRunning = anyRunning || browser.stillRunning;
        }
        // The count was raised before this test: with maxBrowserPolls at 3, polls 1 and 2 may
        // start another timer, while the third ends the wait whatever still runs.
        checkingBrowsers = browserPollCount < maxBrowserPolls && anyRunning;
    }
    if (checkingBrowsers) {
        // Single-shot and started after the check is done, so two polls never overlap.
        QTimer::singleShot(browserPollInterval, this, &MessageWindow::slotTimeoutCheckBrowsers);
        return;
    }
    finishBrowserRestart();
}

void MessageWindow::finishBrowserRestart()
{
    BrowserProcesses* processes = BrowserProcesses::instance();
    for (Browser& browser : browsers) {
        // A browser that outlived the last poll is left as it is, and one that was not running
        // before is not opened.
        if (!browser.wasRunning || browser.stillRunning)
            continue;
        QString error;
        // A failed start is only logged; the remaining browsers still get their turn and the
        // window closes all the same.
        if (!processes->start(browser.path, error)) {
            systemLog()->warn(QStringLiteral(">>Start (2) %1 %2").arg(browser.programNames.first(), error));
            systemLog()->warn(QStringLiteral("Error opening %1 browser (%2)").arg(QLatin1String(browser.label), error));
        }
    }
    if (waitCursorSet) {
        QApplication::restoreOverrideCursor();
        waitCursorSet = false;
    }
    setBrowserButtonsEnabled(true);
    close();
}
