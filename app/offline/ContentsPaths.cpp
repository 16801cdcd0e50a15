/*
 * Builds both contents paths on one base folder, the registered application path or, when that is
 * empty, the program's own folder; a path is filled in even when the check answers false.
 */
#include "offline/ContentsPaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include "desktop/ProductRegistry.h"

QString contentsBaseFolder()
{
    const QString appPath = readAppPath();
    if (!appPath.isEmpty())
        return appPath;
    return QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
}

bool getContentsZipPath(QString& path)
{
    path = contentsBaseFolder() + QLatin1String("/contents.zip");
    return QFileInfo(path).isFile();
}

bool getContentsFolder(QString& path)
{
    path = contentsBaseFolder() + QLatin1String("/contents");
    return QFileInfo(path).isDir();
}
