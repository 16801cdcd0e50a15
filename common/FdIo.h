#pragma once

#include <cstddef>
#include <sys/types.h>

// Reads and writes on a file descriptor that a signal arriving in the
// middle does not cut short: every call is retried on EINTR. Qt-free, for
// the engine, the launcher, the helper programs and the application alike.
namespace FdIo {

// One read(2) of at most `size` bytes: the count, 0 at the end, or -1 with
// errno set.
ssize_t readSome(int fd, void* buffer, std::size_t size);
// The same at `offset` (pread(2)); the file position stays where it was.
ssize_t readSomeAt(int fd, void* buffer, std::size_t size, off_t offset);

// As many of `size` bytes as come before the end: the count (short only
// at the end), or -1 on an error (errno set).
ssize_t readUpTo(int fd, void* buffer, std::size_t size);

// All `size` bytes; false on an error (errno set) or when the end comes
// first (errno 0).
bool readExactly(int fd, void* buffer, std::size_t size);
bool readExactlyAt(int fd, void* buffer, std::size_t size, off_t offset);

// All `size` bytes; false on an error (errno set, EIO when nothing could be
// written).
bool writeAll(int fd, const void* data, std::size_t size);
// As writeAll, but a socket whose reader is gone answers EPIPE instead of
// raising SIGPIPE; any other descriptor is written as by writeAll.
bool sendAll(int fd, const void* data, std::size_t size);

} // namespace FdIo
