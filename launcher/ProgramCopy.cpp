#include "ProgramCopy.h"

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
            if (::mkdir(to.c_str(), S_IRWXU) != 0)
                code = std::error_code(errno, std::generic_category());
            if (!code && !copyTree(from.string(), to.string(), error))
                return false;
        } else if (fs::is_regular_file(status)) {
            fs::copy_file(from, to, fs::copy_options::none, code);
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
    copiedFolder = folder;
    return true;
}
