#pragma once

// Opens a log of the program's own for appending the way its other own
// files are opened: no link followed, without blocking, and only a regular
// file that is the user's alone is written or given a mode. A symbolic
// link, FIFO, socket or device at the name, or a file with other names or
// of another user, is removed (what a link points to is left alone) and a
// new log is started in its place, as a save replaces such a file. A folder
// at the name cannot be replaced: the log is then not written. Shared by
// the engine and the application: no Qt here.

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "OwnFileReader.h"

namespace OwnLogFile {

struct Opened
{
    int fd = -1;           // open for appending, blocking writes; -1 when none
    std::string replaced;  // what was at the name and was replaced, if anything
    std::string why;       // why there is no file, when fd is -1
};

inline Opened openForAppend(const std::string& path, mode_t mode = 0600)
{
    Opened result;
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The second time the name was just freed: whatever is there now
        // was put there meanwhile and is not taken either.
        const int fd = ::open(path.c_str(), attempt == 0 ? flags : flags | O_EXCL, mode);
        std::string found;
        if (fd < 0) {
            const int error = errno;
            struct stat named {};
            const bool seen = ::lstat(path.c_str(), &named) == 0;
            // A link (ELOOP) or a FIFO or socket without a reader (ENXIO).
            if (!seen || S_ISDIR(named.st_mode) || S_ISREG(named.st_mode) || (error != ELOOP && error != ENXIO)) {
                result.why = seen && S_ISDIR(named.st_mode) ? "a folder" : std::strerror(error);
                return result;
            }
            found = OwnFileReader::kindOf(named.st_mode);
        } else {
            struct stat info {};
            if (::fstat(fd, &info) != 0) {
                result.why = std::strerror(errno);
                ::close(fd);
                return result;
            }
            if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1) {
                // Writes block again, as a log's writes always have.
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                if ((info.st_mode & 07777) != mode)
                    ::fchmod(fd, mode);
                result.fd = fd;
                return result;
            }
            ::close(fd);
            found = !S_ISREG(info.st_mode)       ? OwnFileReader::kindOf(info.st_mode)
                  : info.st_uid != ::geteuid() ? "another user's file"
                                               : "a file with other names";
        }
        if (attempt > 0) {
            result.why = found;
            return result;
        }
        if (::unlink(path.c_str()) != 0) {
            result.why = found + " that cannot be removed (" + std::strerror(errno) + ")";
            return result;
        }
        result.replaced = found;
    }
    return result;
}

} // namespace OwnLogFile
