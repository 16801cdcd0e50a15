#include "Pipes.h"

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace Pipes {

bool readAll(int fd, std::string& bytes, size_t maxBytes)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            if (bytes.size() + static_cast<size_t>(n) > maxBytes)
                return false;
            bytes.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            return true;
        } else if (errno != EINTR) {
            return false;
        }
    }
}

bool readExact(int fd, void* data, size_t size)
{
    auto* p = static_cast<char*>(data);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, p + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const char* data, size_t size)
{
    size_t sent = 0;
    // A socket whose reader is gone gives an error instead of SIGPIPE.
    bool socket = true;
    while (sent < size) {
        ssize_t n;
        if (socket) {
            n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == ENOTSOCK) {
                socket = false;
                continue;
            }
        } else {
            n = ::write(fd, data + sent, size - sent);
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

} // namespace Pipes
