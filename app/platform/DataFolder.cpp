#include "platform/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cerrno>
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

bool DataFolder::create(const QString& folder)
{
    if (folder.isEmpty())
        return false;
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
        if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(absolute).isDir();
}

bool DataFolder::makePrivate(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat info {};
    if (folder.isEmpty() || ::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::getuid())
        return false;
    return (info.st_mode & 07777) == S_IRWXU || ::chmod(native.constData(), S_IRWXU) == 0;
}
