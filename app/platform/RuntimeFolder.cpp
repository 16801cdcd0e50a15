/*
 * Picks a folder for runtime files and proves it private before handing it out. path() tries the
 * session's folder first and, when that is unset or refused, makes one under the cache folder;
 * both go through isPrivate(), which checks the folder itself and then leaves its parents to
 * ancestorsAreSafe(). The first check that fails ends the test and gives the reason. No result is
 * kept, so each call looks at the disk again.
 */
#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void setWhy(QString* why, const QString& text)
{
    if (why)
        *why = text;
}

// No other user may rename `folder` away and put one of theirs in its
// place: every folder above it, up to the root, belongs to the user or to
// root, and others may not change its entries (or only their own, with the
// sticky bit, as in /tmp).
bool ancestorsAreSafe(const QString& folder, unsigned uid, QString* why)
{
    // Links are resolved here, so the walk checks the real folders; a parent that does not exist
    // gives an empty path and is refused.
    QString at = QFileInfo(QDir::cleanPath(folder + QStringLiteral("/.."))).canonicalFilePath();
    if (at.isEmpty()) {
        setWhy(why, QStringLiteral("the folder above %1 cannot be resolved").arg(folder));
        return false;
    }
    for (;;) {
        struct stat info {};
        if (::stat(QFile::encodeName(at).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            setWhy(why, QStringLiteral("%1 is not a folder").arg(at));
            return false;
        }
        if (info.st_uid != uid && info.st_uid != 0) {
            setWhy(why, QStringLiteral("%1 belongs to user %2").arg(at).arg(info.st_uid));
            return false;
        }
        // Group write counts as well: 0775 is refused even when root owns the folder, while 1777
        // passes by its sticky bit.
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) && !(info.st_mode & S_ISVTX)) {
            setWhy(why, QStringLiteral("others may write in %1").arg(at));
            return false;
        }
        if (at == QLatin1String("/"))
            return true;
        // Drops the last name, /run/user to /run to /, so the loop ends at the root.
        at = QFileInfo(at).path();
    }
}

} // namespace

bool RuntimeFolder::isPrivate(const QString& folder, unsigned uid, QString* why)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
        setWhy(why, QStringLiteral("\"%1\" is not an absolute path").arg(folder));
        return false;
    }
    // lstat, not stat: stat would follow a link and describe its target, and the link test below
    // could not catch it.
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0) {
        setWhy(why, QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        setWhy(why, QStringLiteral("%1 is a symbolic link").arg(folder));
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        setWhy(why, QStringLiteral("%1 is not a folder").arg(folder));
        return false;
    }
    if (info.st_uid != uid) {
        setWhy(why, QStringLiteral("%1 belongs to user %2").arg(folder).arg(info.st_uid));
        return false;
    }
    // The sticky and set-id bits are left out of the comparison, so 02700 passes; the message
    // still shows them, as four octal digits.
    if ((info.st_mode & 0777) != 0700) {
        setWhy(why, QStringLiteral("%1 has mode %2, not 0700").arg(folder).arg(info.st_mode & 07777, 4, 8, QLatin1Char('0')));
        return false;
    }
    return ancestorsAreSafe(folder, uid, why);
}

QString RuntimeFolder::path(QString* why)
{
    const unsigned uid = ::geteuid();
    QString refused;
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!session.isEmpty()) {
        if (isPrivate(session, uid, &refused))
            return QDir::cleanPath(session);
        // Kept as a prefix, so that a later failure reports both refusals.
        refused = QStringLiteral("XDG_RUNTIME_DIR refused: ") + refused + QStringLiteral("; ");
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) {
        setWhy(why, refused + QStringLiteral("no cache folder to make a private folder in"));
        return QString();
    }
    const QString folder = QDir::cleanPath(cache + QStringLiteral("/Orvantis/Zelto/runtime"));
    const QString parent = QDir::cleanPath(folder + QStringLiteral("/.."));
    // Made user-only from the start; one of the user's that is there is
    // made user-only, anything else is refused.
    if (!QDir().mkpath(parent)) {
        setWhy(why, refused + QStringLiteral("%1 cannot be made").arg(parent));
        return QString();
    }
    // An existing name is no failure here, whatever it is: the checks below decide. The umask can
    // only take bits away from 0700, never open the folder to others.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        setWhy(why, refused + QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
        return QString();
    }
    const QByteArray native = QFile::encodeName(folder);
    struct stat info {};
    if (::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid
        && (info.st_mode & 0777) != 0700)
        ::chmod(native.constData(), 0700);
    // The result of chmod is not needed: isPrivate() reads the mode afresh, and a folder that kept
    // the wrong one is refused.
    QString reason;
    if (!isPrivate(folder, uid, &reason)) {
        setWhy(why, refused + reason);
        return QString();
    }
    // `why` may hold text on success too, when the session's folder was refused, so callers must
    // judge by the returned path.
    setWhy(why, refused);
    return folder;
}
