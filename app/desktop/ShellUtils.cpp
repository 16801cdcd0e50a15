/*
 * Small file-system and desktop helpers that report success as a bool and write any path they find
 * to a reference. The data folder is built on the local data root, with the current directory as
 * fallback. Opening something takes one of two ways: a document or address goes to the desktop's
 * opener, a program with arguments is started detached.
 */
#include "desktop/ShellUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include "log/AppLog.h"
#include "platform/DataFolder.h"
#include "platform/StdioOnlyProcess.h"
#include "platform/UrlOpener.h"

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

bool removePathPermanently(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a link whose target is gone; the isSymLink() test
    // lets such a link be removed too.
    if (!info.exists() && !info.isSymLink())
        return false;
    // A link is removed itself, never what it points to.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool commonProgramsProductFolder(QString& path)
{
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        if (folder == userFolder)
            continue;
        path = folder + QStringLiteral("/Zelto");
        // The first folder that is not the user's own decides, and later ones are not tried.
        // `path` is set even when the answer is false.
        return QFileInfo(path).isDir();
    }
    return false;
}

bool createDirectory(const QString& path)
{
    // mkdir makes the last level only: the parent must exist, and a folder that is already there
    // gives false.
    return !path.isEmpty() && QDir::current().mkdir(path);
}

bool shellOpen(const QString& file, const QString& parameters)
{
    bool opened = false;
    if (parameters.trimmed().isEmpty()) {
        // AssumeLocalFile makes a bare name such as "notes.txt" a file in the current folder
        // rather than a web host.
        const QUrl url = QUrl::fromUserInput(file, QDir::currentPath(), QUrl::AssumeLocalFile);
        opened = url.isValid() && UrlOpener::instance()->openUrl(url);
    } else {
        const QFileInfo program(file);
        opened = program.isFile() && program.isExecutable()
                 && StdioOnlyProcess::startDetached(program.absoluteFilePath(), QProcess::splitCommand(parameters));
    }
    if (!opened)
        AppLog::instance()->system()->error("Unable to ShellExecute: %1", file);
    return opened;
}

bool clearForegroundLockTimeout()
{
    return true;
}
