#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>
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

// The fallback's parent may be shared only when entries in it are kept
// from other users (the sticky bit), as in /tmp.
bool parentIsSafe(const QString& folder, unsigned uid, QString* why)
{
    const QString parent = QDir::cleanPath(folder + QStringLiteral("/.."));
    struct stat info {};
    if (::lstat(QFile::encodeName(parent).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        setWhy(why, QStringLiteral("%1 is not a folder").arg(parent));
        return false;
    }
    if (info.st_uid != uid && info.st_uid != 0) {
        setWhy(why, QStringLiteral("%1 belongs to another user").arg(parent));
        return false;
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) && !(info.st_mode & S_ISVTX)) {
        setWhy(why, QStringLiteral("others may write in %1").arg(parent));
        return false;
    }
    return true;
}

} // namespace

bool RuntimeFolder::isPrivate(const QString& folder, unsigned uid, QString* why)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
        setWhy(why, QStringLiteral("\"%1\" is not an absolute path").arg(folder));
        return false;
    }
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
    if ((info.st_mode & 0777) != 0700) {
        setWhy(why, QStringLiteral("%1 has mode %2, not 0700").arg(folder).arg(info.st_mode & 07777, 4, 8, QLatin1Char('0')));
        return false;
    }
    return true;
}

QString RuntimeFolder::path(QString* why)
{
    const unsigned uid = ::geteuid();
    QString refused;
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!session.isEmpty()) {
        if (isPrivate(session, uid, &refused))
            return QDir::cleanPath(session);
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
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        setWhy(why, refused + QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
        return QString();
    }
    const QByteArray native = QFile::encodeName(folder);
    struct stat info {};
    if (::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid
        && (info.st_mode & 0777) != 0700)
        ::chmod(native.constData(), 0700);
    QString reason;
    if (!parentIsSafe(folder, uid, &reason) || !isPrivate(folder, uid, &reason)) {
        setWhy(why, refused + reason);
        return QString();
    }
    setWhy(why, refused);
    return folder;
}
