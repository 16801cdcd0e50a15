/*
 * Wraps the system's read, write and send calls so that interruption by a signal is retried and
 * short transfers are continued. The functions that must move a whole block share one loop,
 * whole(), and differ only in the call they pass to it. They answer true or false with the reason
 * in errno, while the others return a byte count or -1.
 */
#include "FdIo.h"

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace FdIo {

namespace {

// Repeats `step(done)` until `size` bytes are through; a step answers what
// read(2) or write(2) would.
template <typename Step>
bool whole(std::size_t size, bool writing, Step step)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = step(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A zero count sets no errno, so one is chosen here: 0 tells a reader that the data
            // ended early, and EIO gives a writer a real error. A size of 0 succeeds without any
            // call.
            if (n == 0)
                errno = writing ? EIO : 0;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

ssize_t readSome(int fd, void* buffer, std::size_t size)
{
    ssize_t n;
    do {
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t readSomeAt(int fd, void* buffer, std::size_t size, off_t offset)
{
    ssize_t n;
    do {
        n = ::pread(fd, buffer, size, offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

// Returns fewer bytes than asked only at the end of the data. An error after some bytes still
// gives -1, and the count read so far is lost.
ssize_t readUpTo(int fd, void* buffer, std::size_t size)
{
    char* at = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = readSome(fd, at + done, size - done);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool readExactly(int fd, void* buffer, std::size_t size)
{
    char* at = static_cast<char*>(buffer);
    return whole(size, false, [&](std::size_t done) { return ::read(fd, at + done, size - done); });
}

bool readExactlyAt(int fd, void* buffer, std::size_t size, off_t offset)
{
    char* at = static_cast<char*>(buffer);
    return whole(size, false, [&](std::size_t done) {
        // The offset moves along with the bytes done: with 100 of them read from offset 4096, the
        // next call reads at 4196.
        return ::pread(fd, at + done, size - done, offset + static_cast<off_t>(done));
    });
}

bool writeAll(int fd, const void* data, std::size_t size)
{
    const char* at = static_cast<const char*>(data);
    return whole(size, true, [&](std::size_t done) { return ::write(fd, at + done, size - done); });
}

bool sendAll(int fd, const void* data, std::size_t size)
{
    const char* at = static_cast<const char*>(data);
    bool socket = true;
    return whole(size, true, [&](std::size_t done) {
        if (socket) {
            // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE signal.
            const ssize_t n = ::send(fd, at + done, size - done, MSG_NOSIGNAL);
            if (!(n < 0 && errno == ENOTSOCK))
                return n;
            // Remembered across steps, so a pipe or file pays for one refused send and then goes
            // straight to write.
            socket = false;
        }
        return ::write(fd, at + done, size - done);
    });
}

} // namespace FdIo
