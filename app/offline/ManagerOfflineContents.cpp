#include "offline/ManagerOffline.h"

#include <QDir>
#include <QFileInfo>

#include "capture/ShellUtils.h"
#include "core/AppLog.h"
#include "offline/ContentsPaths.h"
#include "offline/UnZip.h"

bool ManagerOffline::installOfflineContents()
{
    AppLogger* log = AppLog::instance()->system();
    log->info(QStringLiteral("Offline installation: checking offline contents status ..."));
    QString folder;
    const bool previous = getContentsFolder(folder);
    if (previous)
        log->info(QStringLiteral("Offline installation: detected previous folder ..."));
    QString archive;
    if (!getContentsZipPath(archive)) {
        log->warn("Offline installation error: no such file %1", archive);
        return false;
    }
    // One level, as the archive brings everything below it; an existing
    // folder is unpacked over.
    if (!previous && !QDir().mkdir(folder))
        log->warn("Offline installation warning: can not create dir %1", folder);
    if (!QFileInfo(archive).isFile()) {
        log->warn("Offline installation error: no such file %1", archive);
        return false;
    }

    UnZip zip;
    const int opened = zip.open(archive);
    if (opened != UnZip::Ok) {
        log->warn("Offline installation error: bad file %1", UnZip::errorText(opened));
        return false;
    }
    for (const UnZip::EntryInfo& entry : zip.entries())
        log->info("Offline installation: found item %1", entry.name);
    // Entry names start with "contents/": they are relative to the base.
    const int extracted = zip.extractTo(contentsBaseFolder(), UnZip::KeepFolders);
    if (extracted != UnZip::Ok) {
        log->warn("Offline installation error: failed extraction %1", UnZip::errorText(extracted));
        zip.close();
        return false;
    }
    zip.close();
    return true;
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
