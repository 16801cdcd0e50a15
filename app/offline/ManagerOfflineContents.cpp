#include "offline/ManagerOffline.h"

#include <QFileInfo>

#include "capture/ShellUtils.h"
#include "core/AppLog.h"
#include "offline/ContentsPaths.h"

bool ManagerOffline::installOfflineContents()
{
    AppLogger* log = AppLog::instance()->system();
    log->info(QStringLiteral("Offline installation: checking offline contents status ..."));
    QString folder;
    if (getContentsFolder(folder))
        log->info(QStringLiteral("Offline installation: detected previous folder ..."));
    QString archive;
    if (!getContentsZipPath(archive)) {
        log->warn("Offline installation error: no such file %1", archive);
        return false;
    }
    log->warn("Offline installation error: contents archives cannot be unpacked by this build (%1)", archive);
    return false;
}

bool ManagerOffline::uninstallOfflineContents()
{
    finalizeEngine();
    AppLog::instance()->system()->info(QStringLiteral("Offline uninstall: removing offline contents ..."));
    QString folder;
    if (!getContentsFolder(folder))
        return false;
    return removePathPermanently(folder);
}
