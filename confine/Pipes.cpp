#include "Pipes.h"

#include "FdIo.h"

namespace Pipes {

bool readAll(int fd, std::string& bytes, size_t maxBytes)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = FdIo::readSome(fd, buffer, sizeof buffer);
        if (n <= 0)
            return n == 0;
        if (bytes.size() + static_cast<size_t>(n) > maxBytes)
            return false;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

bool readExact(int fd, void* data, size_t size)
{
    return FdIo::readExactly(fd, data, size);
}

bool writeAll(int fd, const char* data, size_t size)
{
    // A socket whose reader is gone gives an error instead of SIGPIPE.
    return FdIo::sendAll(fd, data, size);
}

} // namespace Pipes
