#pragma once

// Reads a file of the program's own folders (settings, state files, kept
// answers, developer settings): opened without blocking, so that a FIFO or
// a device in its place cannot hold up the start, and read only when it is
// a regular file. Anything else counts as absent; the caller logs the
// reason. Shared by the engine, the application and the tools: no Qt here.

#include "FdIo.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnFileReader {

enum class Status {
    Read,        // a regular file, read whole (up to the cap)
    Missing,     // nothing at the path
    NotRegular,  // a FIFO, socket, device, folder or (when refused) a link
    Failed,      // it could not be opened or read
    TooLarge,    // larger than the cap; `bytes` holds the cap's worth
};

// What a file that is not a regular one is, as the logs name it.
inline const char* kindOf(mode_t mode)
{
    return S_ISFIFO(mode)                   ? "a FIFO"
         : S_ISSOCK(mode)                   ? "a socket"
         : S_ISDIR(mode)                    ? "a folder"
         : S_ISLNK(mode)                    ? "a symbolic link"
         : S_ISCHR(mode) || S_ISBLK(mode)   ? "a device"
                                            : "not a regular file";
}

// Reads the file at `path` into `bytes`, at most `maxBytes` of it. A link
// is followed unless `followLinks` is false. `why` (when given) says what
// was found when the status is not Read.
inline Status read(const std::string& path, std::string& bytes, std::size_t maxBytes = static_cast<std::size_t>(-1),
                   bool followLinks = true, std::string* why = nullptr)
{
    bytes.clear();
    auto fail = [why](Status status, const std::string& text) {
        if (why)
            *why = text;
        return status;
    };
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (!followLinks)
        flags |= O_NOFOLLOW;
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return fail(Status::Missing, "not there");
        if (error == ELOOP && !followLinks)
            return fail(Status::NotRegular, "a symbolic link");
        // A socket cannot be opened at all.
        struct stat info {};
        if (error == ENXIO && ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            return fail(Status::NotRegular, "a socket");
        return fail(Status::Failed, std::strerror(error));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(Status::Failed, std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(Status::NotRegular, kindOf(info.st_mode));
    }
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    bytes.reserve(size < maxBytes ? size : maxBytes);
    char chunk[65536];
    for (;;) {
        const std::size_t room = maxBytes - bytes.size();
        const ssize_t n = FdIo::readSome(fd, chunk, room < sizeof chunk ? room + 1 : sizeof chunk);
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            bytes.clear();
            return fail(Status::Failed, std::strerror(error));
        }
        if (n == 0)
            break;
        const std::size_t got = static_cast<std::size_t>(n);
        if (got > room) {
            bytes.append(chunk, room);
            ::close(fd);
            return fail(Status::TooLarge, "larger than " + std::to_string(maxBytes) + " bytes");
        }
        bytes.append(chunk, got);
    }
    ::close(fd);
    return Status::Read;
}

} // namespace OwnFileReader
