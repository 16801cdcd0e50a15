/*
 * Finds out whether files in a folder may be mapped as code by trying it on a scratch file, and
 * remembers a refusal in the folder itself. check compares the fresh result with the record file:
 * a refusal without a record is the first one and leaves record and notice, and a later success
 * removes the record. takeNotice consumes the notice by unlinking it.
 */
#include "platform/NoExecFolder.h"

#include "platform/AtomicSaveDevice.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char kRecord[] = "programs_cannot_run";
const char kNotice[] = "programs_cannot_run_notice";

QByteArray pathIn(const QString& folder, const char* name)
{
    return QFile::encodeName(folder) + '/' + name;
}

bool exists(const QByteArray& path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

// A file of its own in the folder, gone from its name at once.
int scratchFile(const QByteArray& folder)
{
    // O_TMPFILE makes a file that never has a name, but not every file system supports it, hence
    // the named fallback below.
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    QByteArray name = folder + "/.exec_check.XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    // The open descriptor keeps the file usable after its name is gone, and closing it frees the
    // space.
    if (named >= 0)
        ::unlink(name.constData());
    return named;
}

} // namespace

bool NoExecFolder::canRunPrograms(const QString& folder, QString* why)
{
    const int fd = scratchFile(QFile::encodeName(folder));
    if (fd < 0)
        return true;
    const long page = ::sysconf(_SC_PAGESIZE);
    bool allowed = true;
    // The file gets one page of length so that the mapping has something behind it; if that fails,
    // the answer stays true.
    if (::ftruncate(fd, page) == 0) {
        // What loading a library does with each of its files.
        void* mapped = ::mmap(nullptr, size_t(page), PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED) {
            // Only a refusal of permission counts, such as EPERM from a noexec mount. Other
            // errors, such as lack of memory, say nothing about the folder.
            allowed = !(errno == EPERM || errno == EACCES);
            if (!allowed && why)
                *why = folder + QStringLiteral(": programs cannot run from files there (")
                    + QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(")");
        } else {
            ::munmap(mapped, size_t(page));
        }
    }
    ::close(fd);
    return allowed;
}

bool NoExecFolder::check(const QString& installFolder, bool* firstTime, QString* why)
{
    if (firstTime)
        *firstTime = false;
    const QByteArray record = pathIn(installFolder, kRecord);
    QString reason;
    if (canRunPrograms(installFolder, &reason)) {
        if (exists(record))
            ::unlink(record.constData());
        return true;
    }
    if (why)
        *why = reason;
    if (!exists(record)) {
        if (firstTime)
            *firstTime = true;
        AtomicSaveDevice::save(QFile::decodeName(record), reason.toUtf8() + '\n', 0600);
        AtomicSaveDevice::save(QFile::decodeName(pathIn(installFolder, kNotice)), QByteArray("\n"), 0600);
    }
    return false;
}

bool NoExecFolder::takeNotice(const QString& installFolder)
{
    // Told once: a notice that cannot be removed is not shown again and again.
    return ::unlink(pathIn(installFolder, kNotice).constData()) == 0;
}
