#include "ProgramCopy.h"

#include "AtomicSave.h"
#include "FdIo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char kFirstFolder[] = "libs_001";
const char kUnfinishedSuffix[] = ".tmp";

std::string describe(const std::string& what, const std::error_code& error)
{
    return what + ": " + error.message();
}

// Holds an exclusive lock on a folder: the mark of the start that fills it.
class FolderLock
{
public:
    explicit FolderLock(const std::string& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool locked() const { return m_fd >= 0; }

    // True while the path still names the locked folder.
    bool holds(const std::string& folder) const
    {
        struct stat mine, current;
        return m_fd >= 0 && ::fstat(m_fd, &mine) == 0 && ::lstat(folder.c_str(), &current) == 0
            && mine.st_dev == current.st_dev && mine.st_ino == current.st_ino;
    }

private:
    int m_fd;
};

bool exists(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

std::string systemError(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // Closes now; false with errno set when the close reports a failure
    // (a write the file system could not keep).
    bool close()
    {
        const int was = fd;
        fd = -1;
        return ::close(was) == 0;
    }
    int fd;
};

// One file, with its permission bits. Each step's own error is what the
// message names: a full disk says so, not "Input/output error".
bool copyFile(const std::string& from, const std::string& to, std::string& error)
{
    Descriptor source(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    if (source.fd < 0 || ::fstat(source.fd, &status) != 0) {
        error = systemError(from, errno);
        return false;
    }
    Descriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             status.st_mode & 0777));
    if (target.fd < 0) {
        error = systemError(to, errno);
        return false;
    }
    static char buffer[1 << 16];
    for (;;) {
        const ssize_t got = FdIo::readSome(source.fd, buffer, sizeof buffer);
        if (got < 0) {
            error = systemError(from, errno);
            return false;
        }
        if (got == 0)
            break;
        if (!FdIo::writeAll(target.fd, buffer, size_t(got))) {
            error = systemError(to, errno);
            return false;
        }
    }
    // The folder is renamed into place once complete: its files must be on
    // the disk by then.
    if (::fsync(target.fd) != 0 || !target.close()) {
        error = systemError(to, errno);
        return false;
    }
    return true;
}

} // namespace

bool copyTree(const std::string& source, const std::string& target, std::string& error)
{
    std::error_code code;
    fs::directory_iterator it(source, code);
    if (code) {
        error = describe(source, code);
        return false;
    }
    for (; it != fs::directory_iterator(); it.increment(code)) {
        const fs::path from = it->path();
        const fs::path to = fs::path(target) / from.filename();
        const fs::file_status status = it->symlink_status(code);
        if (code) {
            error = describe(from.string(), code);
            return false;
        }
        if (fs::is_symlink(status)) {
            fs::copy_symlink(from, to, code);
        } else if (fs::is_directory(status)) {
            // The user's copy: its folders are the user's alone.
            if (::mkdir(to.c_str(), S_IRWXU) != 0) {
                error = systemError(to.string(), errno);
                return false;
            }
            if (!copyTree(from.string(), to.string(), error))
                return false;
        } else if (fs::is_regular_file(status)) {
            if (!copyFile(from.string(), to.string(), error))
                return false;
        } else {
            error = from.string() + ": not a file, folder or link";
            return false;
        }
        if (code) {
            error = describe(from.string() + " -> " + to.string(), code);
            return false;
        }
    }
    if (code) {
        error = describe(source, code);
        return false;
    }
    return true;
}

bool copyProgramFolder(const std::string& installedFolder, const std::string& installationFolder,
                       std::string& copiedFolder, std::string& error)
{
    const std::string folder = installationFolder + "/" + kFirstFolder;
    const std::string unfinished = folder + kUnfinishedSuffix;
    if (exists(folder)) {
        error = folder + " exists already";
        return false;
    }
    std::error_code code;
    if (exists(unfinished)) {
        FolderLock leftover(unfinished);
        // A link or file in its place cannot be locked and is simply removed;
        // a folder locked by another start is that start's copy in progress.
        if (!leftover.locked() && fs::is_directory(fs::symlink_status(unfinished, code))) {
            error = unfinished + " is being filled by another start";
            return false;
        }
        fs::remove_all(unfinished, code);
        if (code) {
            error = describe("cannot remove the unfinished copy " + unfinished, code);
            return false;
        }
    }
    if (::mkdir(unfinished.c_str(), S_IRWXU) != 0) {
        error = unfinished + ": " + std::strerror(errno);
        return false;
    }
    FolderLock lock(unfinished);
    if (!lock.holds(unfinished)) {
        error = unfinished + " is being filled by another start";
        return false;
    }
    if (!copyTree(installedFolder, unfinished, error)) {
        fs::remove_all(unfinished, code);
        return false;
    }
    if (::renameat2(AT_FDCWD, unfinished.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) != 0) {
        error = "cannot rename " + unfinished + " to " + folder + ": " + std::strerror(errno);
        fs::remove_all(unfinished, code);
        return false;
    }
    // The new name reaches the disk too, before anything is recorded in it.
    AtomicSave::syncFolder(installationFolder);
    copiedFolder = folder;
    return true;
}
