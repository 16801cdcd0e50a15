#include "startup/Restart.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "platform/StdioOnlyProcess.h"

QString launcherPath()
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return exe.isEmpty() ? QCoreApplication::applicationFilePath() : exe;
}

bool startLauncher(const QStringList& arguments)
{
    // In a session of its own, so that a terminal's signals for this one do
    // not reach it.
    return StdioOnlyProcess::startDetached(launcherPath(), arguments);
}

void restartApplication()
{
    startLauncher({ QStringLiteral("/restart") });
}
