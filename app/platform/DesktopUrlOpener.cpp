/*
 * Opens an address by running xdg-open as a child process and turning a bad end into a log line
 * and, if it comes early enough, a call to the caller's function. openUrl() takes the same path
 * with an empty function, so there a failure is only logged. The handlers and the timer share one
 * heap flag, which outlives the call that made it.
 */
#include "platform/DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <memory>

#include "log/AppLog.h"
#include "platform/StdioOnlyProcess.h"

DesktopUrlOpener::DesktopUrlOpener(int watchMsecs)
    : m_watchMsecs(watchMsecs)
{
}

bool DesktopUrlOpener::openUrl(const QUrl& url)
{
    return openUrlWatched(url, std::function<void()>());
}

bool DesktopUrlOpener::openUrlWatched(const QUrl& url, const std::function<void()>& failed)
{
    const QString helper = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // On this path `failed` is not called; the return value is the only answer.
    if (helper.isEmpty())
        return QDesktopServices::openUrl(url);
    // Owned by no object: a helper that waits for the browser it started
    // outlives the program rather than ending with it, and the browser with it.
    auto* process = new StdioOnlyProcess;
    process->setProgram(helper);
    process->setArguments({ url.toString(QUrl::FullyEncoded) });
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    auto watched = std::make_shared<bool>(true);
    auto fail = [watched, failed, helper](const QString& why) {
        AppLog::instance()->system()->warn("%1 did not open the address: %2", helper, why);
        // The flag drops at the first report or when the time is up. With the default 30000 ms,
        // exit status 3 after 2 seconds is logged and reported, after 40 seconds only logged.
        if (*watched && failed) {
            *watched = false;
            failed();
        }
    };
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     [process, fail](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit)
                             fail(QStringLiteral("it crashed"));
                         else if (code != 0)
                             fail(QStringLiteral("exit status %1").arg(code));
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError error) {
        // A crash raises this signal too, but finished() follows and handles it. A failed start
        // brings no finished(), so the process must be reported and deleted here.
        if (error != QProcess::FailedToStart)
            return;
        fail(process->errorString());
        process->deleteLater();
    });
    QTimer::singleShot(m_watchMsecs, process, [watched] { *watched = false; });
    process->start();
    return true;
}
