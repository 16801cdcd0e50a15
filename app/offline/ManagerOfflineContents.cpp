#include "offline/ManagerOffline.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Adds to the new contents `into` what the current contents `from` hold
// and the archive does not bring: files by a second name (no copy), folders
// made and filled the same way. A file of the archive where a folder is, or
// the other way round, cannot be put in: `failed` names it in the contents
// folder `named`. Nothing of `from` changes.
bool keepCurrentEntries(const QString& from, const QString& into, const QString& named, QString& failed)
{
    for (const QString& name : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                    | QDir::System)) {
        const QByteArray source = QFile::encodeName(from + QLatin1Char('/') + name);
        const QByteArray target = QFile::encodeName(into + QLatin1Char('/') + name);
        const QString shown = named + QLatin1Char('/') + name;
        struct stat current {};
        struct stat fresh {};
        if (::lstat(source.constData(), &current) != 0) {
            failed = shown;
            return false;
        }
        const bool currentIsFolder = S_ISDIR(current.st_mode);
        if (::lstat(target.constData(), &fresh) == 0) {
            if (currentIsFolder != S_ISDIR(fresh.st_mode)) {
                failed = shown;
                return false;
            }
            // Two folders are merged; of two files the archive's stays.
            if (currentIsFolder && !keepCurrentEntries(QFile::decodeName(source), QFile::decodeName(target), shown,
                                                       failed))
                return false;
            continue;
        }
        const bool kept = currentIsFolder
                              ? ::mkdir(target.constData(), current.st_mode & 07777) == 0
                                    && keepCurrentEntries(QFile::decodeName(source), QFile::decodeName(target),
                                                          shown, failed)
                              : ::linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), 0) == 0;
        if (!kept) {
            if (failed.isEmpty())
                failed = shown;
            return false;
        }
    }
    return true;
}

// Puts the folder `fresh` at the name `current` in one step; the folder
// that was there ends up inside `fresh`'s parent, for its owner to remove.
bool switchFolders(const QString& fresh, const QString& current)
{
    const QByteArray from = QFile::encodeName(fresh);
    const QByteArray to = QFile::encodeName(current);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the exchange: two renames, the first undone
    // when the second fails.
    const QByteArray aside = QFile::encodeName(fresh + QStringLiteral(".previous"));
    if (::rename(to.constData(), aside.constData()) != 0)
        return false;
    if (::rename(from.constData(), to.constData()) != 0) {
        ::rename(aside.constData(), to.constData());
        return false;
    }
    return true;
}

const QLatin1String kUnpackingSuffix(".unpacking-");
const QLatin1String kSetAsideName("contents.previous");

} // namespace

bool ManagerOffline::restoreContentsSetAside()
{
    QString folder;
    getContentsFolder(folder);
    // Where a link stands at the name, the contents are where it leads.
    const QFileInfo link(folder);
    const QString real = link.isSymLink() ? link.symLinkTarget() : folder;
    struct stat info {};
    if (::lstat(QFile::encodeName(real).constData(), &info) == 0 || errno != ENOENT)
        return false;
    const QFileInfo realInfo(real);
    const QDir parent = realInfo.absoluteDir();
    const QStringList staged = parent.entryList({ realInfo.fileName() + kUnpackingSuffix + QLatin1Char('*') },
                                                QDir::Dirs | QDir::Hidden | QDir::NoSymLinks, QDir::Time);
    AppLogger* log = AppLog::instance()->system();
    for (const QString& name : staged) {
        const QString stagingFolder = parent.filePath(name);
        const QString aside = stagingFolder + QLatin1Char('/') + kSetAsideName;
        if (!QFileInfo(aside).isDir() || QFileInfo(aside).isSymLink())
            continue;
        if (::rename(QFile::encodeName(aside).constData(), QFile::encodeName(real).constData()) != 0) {
            log->warn("Offline installation: the contents set aside in %1 cannot be put back: %2", aside,
                      QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        log->warn("Offline installation: an earlier installation ended before it had finished; the contents it "
                  "had set aside are back in %1", real);
        QDir(stagingFolder).removeRecursively();
        return true;
    }
    return false;
}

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
    restoreContentsSetAside();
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
    // Unpacked beside the contents folder, on its file system (beside what
    // a link at its name leads to), and put in its place in one step once
    // every entry came out whole, so a failure leaves it as it was.
    const QString real = previous && QFileInfo(folder).isSymLink() ? QFileInfo(folder).canonicalFilePath() : folder;
    QTemporaryDir staging(real + QStringLiteral(".unpacking-XXXXXX"));
    if (!staging.isValid()) {
        log->warn("Offline installation error: can not create a folder beside %1", real);
        if (real != folder)
            return because(QStringLiteral("the contents folder %1 is a link to %2, and no folder can be made "
                                          "beside %2")
                               .arg(folder, real));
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
    } else if (previous ? !keepCurrentEntries(real, unpacked, folder, failed) || !switchFolders(unpacked, real)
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
    restoreContentsSetAside();
    QString folder;
    if (!getContentsFolder(folder))
        return false;
    return removePathPermanently(folder);
}
