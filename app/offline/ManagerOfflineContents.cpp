#include "offline/ManagerOffline.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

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

// Moves what `from` holds into `to`, file by file, each renamed over the
// file of its name there; folders are made as needed.
bool moveInto(const QString& from, const QString& to, QString& failed)
{
    if (!QDir().mkpath(to)) {
        failed = to;
        return false;
    }
    for (const QFileInfo& info : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                          | QDir::System)) {
        const QString target = to + QLatin1Char('/') + info.fileName();
        if (info.isDir() && !info.isSymLink()) {
            if (!moveInto(info.filePath(), target, failed))
                return false;
        } else if (::rename(QFile::encodeName(info.filePath()).constData(), QFile::encodeName(target).constData())
                   != 0) {
            failed = target;
            return false;
        }
    }
    return true;
}

} // namespace

qint64 ManagerOffline::contentsBytesLimit(qint64 archiveBytes) const
{
    const qint64 ratio = qMax(1, m_maxContentsRatio);
    const qint64 byRatio = archiveBytes > m_maxContentsBytes / ratio ? m_maxContentsBytes : archiveBytes * ratio;
    return qMin(m_maxContentsBytes, qMax(MinContentsBytesLimit, byRatio));
}

bool ManagerOffline::installOfflineContents(QString* reason)
{
    auto because = [reason](const QString& text) {
        if (reason)
            *reason = text;
        return false;
    };
    // The set-up may be reading the contents folder this replaces.
    waitForEngine();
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
    if (!QFileInfo(archive).isFile()) {
        log->warn("Offline installation error: no such file %1", archive);
        return because(QStringLiteral("no such file %1").arg(archive));
    }

    UnZip zip;
    zip.setMaxEntries(m_maxContentsEntries);
    const qint64 limit = contentsBytesLimit(QFileInfo(archive).size());
    zip.setMaxTotalBytes(limit);
    zip.setFreeSpaceQuery(m_freeSpaceQuery);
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
    // Unpacked beside the contents folder, on its file system, and moved in
    // only once every entry came out whole.
    QTemporaryDir staging(contentsBaseFolder() + QStringLiteral("/contents.unpacking-XXXXXX"));
    if (!staging.isValid()) {
        log->warn("Offline installation error: can not create a folder beside %1", folder);
        return because(QStringLiteral("no folder can be made beside %1").arg(folder));
    }
    const int extracted = zip.extractEntriesTo(staging.path(), accepted, UnZip::KeepFolders);
    zip.close();
    if (extracted != UnZip::Ok) {
        log->warn("Offline installation error: failed extraction %1", UnZip::errorText(extracted));
        if (extracted == UnZip::TooLarge)
            log->warn("Offline installation error: more than %1 bytes once unpacked", limit);
        return because(QStringLiteral("%1 could not be unpacked: %2").arg(archive, UnZip::errorText(extracted)));
    }
    const QString unpacked = staging.path() + QStringLiteral("/contents");
    QString failed;
    if (!QFileInfo(unpacked).isDir()) {
        // Nothing below contents/: the folder is made, as before.
        if (!previous && !QDir().mkdir(folder))
            log->warn("Offline installation warning: can not create dir %1", folder);
    } else if (previous ? !moveInto(unpacked, folder, failed)
                        : ::rename(QFile::encodeName(unpacked).constData(), QFile::encodeName(folder).constData())
                              != 0) {
        if (failed.isEmpty())
            failed = folder;
        log->warn("Offline installation error: can not move the unpacked contents to %1", failed);
        return because(QStringLiteral("the unpacked contents could not be moved to %1").arg(failed));
    }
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
