#include "capture/ShellUtils.h"

#include <QDir>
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
