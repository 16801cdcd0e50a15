/*
 * Works out the per-user data path and prepares folders on disk. The path functions only build
 * strings, while create() and makePrivate() do the file system work and report trouble alike,
 * through failure(): false, plus a text when the caller passed a pointer. create() accepts an
 * existing folder whatever its mode, so narrowing that mode takes a separate call to
 * makePrivate().
 */
#include "platform/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

QString DataFolder::localDataRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString DataFolder::relativePath()
{
    return QStringLiteral("Orvantis/Zelto");
}

QString DataFolder::defaultPath()
{
    const QString root = localDataRoot();
    if (root.isEmpty())
        return QString();
    return QDir::cleanPath(root + QLatin1Char('/') + relativePath());
}

namespace {

// The result is false in every case, so that a caller can set the text and leave in one return
// statement.
bool failure(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

QString systemError(const QString& path, int error)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool DataFolder::create(const QString& folder, QString* why)
{
    if (folder.isEmpty())
        return failure(why, QStringLiteral("no folder named"));
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(absolute).isDir())
        return true;

    // Walk down from the root so that each missing component is made with
    // mode 0700 from the start (QDir::mkpath would leave it to the umask).
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(path);
        // EEXIST is normal for the upper components: for /home/u/x, /home and /home/u are usually
        // there and only x is made. A plain file in the way gives EEXIST too, which is why the
        // result is checked again after the loop.
        if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
            return failure(why, systemError(path, errno));
    }
    if (!QFileInfo(absolute).isDir())
        return failure(why, absolute + QStringLiteral(": not a folder"));
    return true;
}

bool DataFolder::makePrivate(const QString& folder, QString* why)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat info {};
    if (folder.isEmpty())
        return failure(why, QStringLiteral("no folder named"));
    // lstat() describes a link itself, so a link to a folder fails the S_ISDIR test below.
    if (::lstat(native.constData(), &info) != 0)
        return failure(why, systemError(folder, errno));
    if (!S_ISDIR(info.st_mode))
        return failure(why, folder + QStringLiteral(": not a folder"));
    if (info.st_uid != ::getuid())
        return failure(why, folder + QStringLiteral(": belongs to another user"));
    // The mask keeps the setuid, setgid and sticky bits in the comparison: a folder with mode
    // 02700 goes on to fchmod().
    if ((info.st_mode & 07777) == S_IRWXU)
        return true;
    // O_NOFOLLOW: a link put in its place since is not followed.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return failure(why, systemError(folder, errno));
    const bool changed = ::fchmod(fd, S_IRWXU) == 0;
    // Saved before close(), which may overwrite errno.
    const int error = errno;
    ::close(fd);
    return changed || failure(why, systemError(folder, error));
}
