/*
 * Resolves the folder for the program's data and deletes paths outright.
 */
#include "capture/ShellUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include "core/AppLog.h"
#include "platform/DataFolder.h"

bool localAppDataPath(QString& path, bool logErrors)
{
    const QString root = DataFolder::localDataRoot();
    if (root.isEmpty()) {
        if (logErrors)
            AppLog::instance()->system()->error("Error calling SHGetFolderPath: %1", -1);
        return false;
    }
    // Assigned only on success, so a caller's value survives a failure.
    path = root;
    return true;
}

QString appDataFolder()
{
    QString root;
    if (!localAppDataPath(root, true))
        root = QDir::currentPath();
    return QDir::cleanPath(root + QLatin1Char('/') + DataFolder::relativePath());
}

bool removePathPermanently(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one; the second test lets such a link
    // still be deleted.
    if (!info.exists() && !info.isSymLink())
        return false;
    // A link is removed itself, never what it points to.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}
