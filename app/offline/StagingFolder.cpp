/*
 * Builds and cleans a folder tree through POSIX calls that look at each name itself. typeOf, based
 * on lstat, drives the decisions: whatever stands where a plain folder or file is needed gets
 * removed rather than followed. New files pass through createFile, a write and finishFile, which
 * syncs them or removes them again. Error numbers travel in errno from the failing call to the
 * caller's error or why, so the steps in between must not disturb it. prepare has to come before
 * makeParents, and makeParents before a file is written in a subfolder.
 */
#include "offline/StagingFolder.h"

#include "AtomicSave.h"
#include "FdIo.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

bool failure(QString* why, const QString& path, int error)
{
    if (why)
        *why = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    return false;
}

// What the name itself is: 0 when nothing is there.
mode_t typeOf(const QString& path)
{
    struct stat info;
    return ::lstat(native(path).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

bool makePlainFolder(const QString& path, QString* why)
{
    const mode_t type = typeOf(path);
    if (type == S_IFDIR)
        return true;
    // remove() sets errno to 0 first, so a zero here means that no call reported a cause, and
    // EEXIST stands in.
    if (type != 0 && !StagingFolder::remove(path))
        return failure(why, path, errno ? errno : EEXIST);
    if (::mkdir(native(path).constData(), S_IRWXU) != 0)
        return failure(why, path, errno);
    return true;
}

// A new file at the name; the caller writes it and finishes it.
int createFile(const QString& path, int& error)
{
    if (typeOf(path) != 0 && !StagingFolder::remove(path)) {
        error = errno ? errno : EEXIST;
        return -1;
    }
    // O_EXCL makes the open fail if something took the name after the removal. The mode 0666, less
    // the umask, has no execute bit, so a program needs its mode set afterwards.
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        error = errno;
    return fd;
}

// Ends a written file: on the disk, closed without a reported failure; a
// failure removes it.
bool finishFile(int fd, bool written, const QString& path, int& error)
{
    if (written && ::fsync(fd) != 0)
        written = false;
    // Read before close(), which may overwrite it. When the write failed, errno must still hold
    // that cause on entry to this function.
    if (!written)
        error = errno;
    // close() runs in either case; its own failure counts only when there is no earlier one to
    // report.
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written)
        ::unlink(native(path).constData());
    return written;
}

// prefix is empty for temp itself and otherwise ends in a slash, so "bin/" and "tool" give the key
// "bin/tool". A name of the wrong kind goes too, such as a folder where a file is listed.
void keepOnlyBelow(const QString& folder, const QString& prefix, const QSet<QString>& files,
                   const QSet<QString>& folders)
{
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QString path = folder + QLatin1Char('/') + entry;
        const QString relative = prefix + entry;
        const mode_t type = typeOf(path);
        if (type == S_IFDIR && folders.contains(relative))
            keepOnlyBelow(path, relative + QLatin1Char('/'), files, folders);
        else if (!(type == S_IFREG && files.contains(relative)))
            StagingFolder::remove(path);
    }
}

} // namespace

bool StagingFolder::prepare(const QString& temp, QString* why)
{
    return makePlainFolder(temp, why);
}

bool StagingFolder::makeParents(const QString& temp, const QString& name, QString* why)
{
    // For a/b/c.txt the folders temp/a and temp/a/b are made, in this order; a name without a
    // slash needs none. temp itself must exist already.
    QStringList parts = name.split(QLatin1Char('/'));
    parts.removeLast();
    QString path = temp;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        if (!makePlainFolder(path, why))
            return false;
    }
    return true;
}

bool StagingFolder::isPlainFile(const QString& path)
{
    return typeOf(path) == S_IFREG;
}

bool StagingFolder::remove(const QString& path)
{
    errno = 0;
    const mode_t type = typeOf(path);
    if (type == 0)
        return true;
    if (type != S_IFDIR)
        return ::unlink(native(path).constData()) == 0;
    // Entry by entry, each looked at itself: a link inside goes itself, and
    // no mode is changed to get something removed.
    bool removed = true;
    const QStringList entries =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // remove() stands left of && so that the remaining entries are still tried after a failure.
    for (const QString& entry : entries)
        removed = remove(path + QLatin1Char('/') + entry) && removed;
    return ::rmdir(native(path).constData()) == 0 && removed;
}

bool StagingFolder::writeFile(const QString& path, const QByteArray& bytes, int& error)
{
    const int fd = createFile(path, error);
    if (fd < 0)
        return false;
    return finishFile(fd, FdIo::writeAll(fd, bytes.constData(), size_t(bytes.size())), path, error);
}

bool StagingFolder::copyFile(const QString& from, const QString& path, int& error)
{
    // Opened before createFile() so that a source that cannot be opened leaves whatever is at
    // path. O_NONBLOCK keeps the open from waiting on a pipe.
    const int source = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (source < 0) {
        error = errno;
        return false;
    }
    const int fd = createFile(path, error);
    if (fd < 0) {
        ::close(source);
        return false;
    }
    // 64 KiB for each thread, kept off the stack.
    static thread_local char buffer[1 << 16];
    bool written = true;
    for (;;) {
        const ssize_t got = FdIo::readSome(source, buffer, sizeof buffer);
        if (got <= 0) {
            written = got == 0;
            break;
        }
        if (!FdIo::writeAll(fd, buffer, size_t(got))) {
            written = false;
            break;
        }
    }
    // Closing the source may change errno, which finishFile() reads when the copy failed.
    const int readError = errno;
    ::close(source);
    errno = readError;
    return finishFile(fd, written, path, error);
}

void StagingFolder::keepOnly(const QString& temp, const QStringList& names)
{
    QSet<QString> files;
    QSet<QString> folders;
    for (const QString& name : names) {
        files.insert(name);
        // a/b/c.txt adds a and a/b, and the loop ends when indexOf gives -1. Without these entries
        // keepOnlyBelow would remove the folders together with the listed files in them.
        for (int slash = name.indexOf(QLatin1Char('/')); slash > 0; slash = name.indexOf(QLatin1Char('/'), slash + 1))
            folders.insert(name.left(slash));
    }
    keepOnlyBelow(temp, QString(), files, folders);
}

bool StagingFolder::clear(const QString& temp)
{
    // A link or a file at temp is removed itself, while a folder stays and loses only its entries.
    if (typeOf(temp) != S_IFDIR)
        return remove(temp);
    bool cleared = true;
    const QStringList entries =
        QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        cleared = remove(temp + QLatin1Char('/') + entry) && cleared;
    return cleared;
}

bool StagingFolder::syncFolders(const QString& temp)
{
    // A failure does not stop the walk: the remaining folders are still synced, and the result
    // stays false.
    bool synced = AtomicSave::syncFolder(native(temp).toStdString());
    QDirIterator it(temp, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        synced = AtomicSave::syncFolder(native(it.next()).toStdString()) && synced;
    return synced;
}

bool StagingFolder::isOutOfSpace(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}
