#include "capture/BrowserExtensions.h"

#include "core/AppLog.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

namespace {

void logNothingToDo(const char* what)
{
    AppLog::instance()->system()->debug("%1: the capture component has no browser extension", QString::fromLatin1(what));
}

} // namespace

bool isChromeInstalledPerUser()
{
    return QFileInfo(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                     + QStringLiteral("/google-chrome")).isDir();
}

bool isChromeInstalledPerMachine()
{
    return QFileInfo(QStringLiteral("/opt/google/chrome")).isDir();
}

void installChromeExtensionPerUser() { logNothingToDo("installChromeExtensionPerUser"); }
void installChromeExtensionPerMachine() { logNothingToDo("installChromeExtensionPerMachine"); }
void installFirefoxExtension() { logNothingToDo("installFirefoxExtension"); }

bool removeChromeExtensionKey()
{
    logNothingToDo("removeChromeExtensionKey");
    return true;
}

bool removeChromeExtensionPerMachine()
{
    logNothingToDo("removeChromeExtensionPerMachine");
    return true;
}

bool removeChromeExtensionPerUser()
{
    logNothingToDo("removeChromeExtensionPerUser");
    return true;
}

bool removeFirefoxExtension()
{
    logNothingToDo("removeFirefoxExtension");
    return true;
}
