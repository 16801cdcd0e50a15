/*
 * Keeps programs executable when a new program folder is built beside the running one.
 * programsThatCannotRun walks the running folder, finds each program's staged counterpart, lets
 * adoptFileMode copy the permission bits where they are lacking, and then tests again. That second
 * test decides what is returned, not adoptFileMode's own result.
 */
#include "offline/ProgramFileModes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool statOf(const QString& path, struct stat& info)
{
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

// The name itself: a link is not followed.
bool lstatOf(const QString& path, struct stat& info)
{
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// One execute bit, whether the owner's, the group's or others', is enough; folders carry these
// bits too and are kept out by S_ISREG.
bool isProgram(const struct stat& info)
{
    return S_ISREG(info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

} // namespace

bool adoptFileMode(const QString& target, const QString& model)
{
    struct stat running;
    if (!statOf(model, running) || !S_ISREG(running.st_mode))
        return true;
    // Permission bits only: never a set-user-id bit; and never through a
    // link, whose target is not the update's.
    const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat staged;
    // Checked and changed through the same descriptor, so a rename in between cannot swap the
    // file. Mode 0100755 masked with 0777 gives 0755.
    const bool changed = ::fstat(fd, &staged) == 0 && S_ISREG(staged.st_mode)
        && ::fchmod(fd, running.st_mode & 0777) == 0;
    ::close(fd);
    return changed;
}

QStringList programsThatCannotRun(const QString& stagedFolder, const QString& runningFolder)
{
    QStringList failed;
    const QDir running(runningFolder);
    // Links to files are listed, but linked folders are not entered.
    QDirIterator it(runningFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info;
        if (!statOf(path, info) || !isProgram(info))
            continue;
        const QString relative = running.relativeFilePath(path);
        const QString staged = stagedFolder + QLatin1Char('/') + relative;
        // exists() follows links and is false for a dangling one, so isSymLink() keeps such a link
        // from passing as absent; it ends up in the failed list.
        if (!QFileInfo::exists(staged) && !QFileInfo(staged).isSymLink())
            continue;   // the new version does without it
        struct stat stagedInfo;
        if (!lstatOf(staged, stagedInfo) || !isProgram(stagedInfo))
            adoptFileMode(staged, path);
        // A folder mounted without execution fails here too.
        if (!lstatOf(staged, stagedInfo) || !isProgram(stagedInfo)
            || ::access(QFile::encodeName(staged).constData(), X_OK) != 0)
            failed << relative;
    }
    failed.sort();
    return failed;
}
