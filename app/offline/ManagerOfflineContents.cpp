#include "offline/ManagerOffline.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include "desktop/ShellUtils.h"
#include "log/AppLog.h"
#include "offline/ContentsPaths.h"
#include "offline/UnZip.h"

namespace {

// "contents/" and what lies below it, and nothing that climbs back out.
bool isContentsEntry(const QString& name)
{
    const QString prefix = QStringLiteral("contents/");
    if (!name.startsWith(prefix))
        return false;
    const QString clean = QDir::cleanPath(name);
    return clean == QLatin1String("contents") || clean.startsWith(prefix);
}

} // namespace

bool ManagerOffline::installOfflineContents(QString* reason)
{
    auto because = [reason](const QString& text) {
        if (reason)
            *reason = text;
        return false;
    };
    AppLogger* log = AppLog::instance()->system();
    log->info(QStringLiteral("Offline installation: checking offline contents status ..."));
    QString folder;
    const bool previous = getContentsFolder(folder);
    if (previous)
        log->info(QStringLiteral("Offline installation: detected previous folder ..."));
    QString archive;
    if (!getContentsZipPath(archive)) {
        log->warn("Offline installation error: no such file %1", archive);
        return because(QStringLiteral("no such file %1").arg(archive));
    }
    // One level, as the archive brings everything below it; an existing
    // folder is unpacked over.
    if (!previous && !QDir().mkdir(folder))
        log->warn("Offline installation warning: can not create dir %1", folder);
    if (!QFileInfo(archive).isFile()) {
        log->warn("Offline installation error: no such file %1", archive);
        return because(QStringLiteral("no such file %1").arg(archive));
    }

    UnZip zip;
    zip.setMaxEntries(m_maxContentsEntries);
    const int opened = zip.open(archive);
    if (opened != UnZip::Ok) {
        log->warn("Offline installation error: bad file %1", UnZip::errorText(opened));
        return because(QStringLiteral("%1 cannot be read: %2").arg(archive, UnZip::errorText(opened)));
    }
    // Entry names start with "contents/": they are relative to the base,
    // which is the launcher's folder when no other is registered. Anything
    // else would land beside the program, so it is refused.
    QSet<QString> accepted;
    QStringList refused;
    for (const UnZip::EntryInfo& entry : zip.entries()) {
        log->info("Offline installation: found item %1", entry.name);
        if (isContentsEntry(entry.name)) {
            accepted.insert(entry.name);
        } else {
            log->warn("Offline installation warning: refused item outside contents/ %1", entry.name);
            refused << entry.name;
        }
    }
    const int extracted = zip.extractEntriesTo(contentsBaseFolder(), accepted, UnZip::KeepFolders);
    if (extracted != UnZip::Ok) {
        log->warn("Offline installation error: failed extraction %1", UnZip::errorText(extracted));
        zip.close();
        return because(QStringLiteral("%1 could not be unpacked: %2").arg(archive, UnZip::errorText(extracted)));
    }
    zip.close();
    if (!refused.isEmpty()) {
        return because(QStringLiteral("%1 holds %2 item(s) outside contents/, which were not unpacked: %3")
                           .arg(archive)
                           .arg(refused.size())
                           .arg(refused.mid(0, 3).join(QStringLiteral(", "))));
    }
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
