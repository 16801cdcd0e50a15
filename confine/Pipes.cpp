/*
 * Drains a descriptor into a string chunk by chunk; bytes already in the string are kept and count
 * towards the cap.
 */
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
        // Tested before appending, so an oversized chunk is dropped whole; a total of exactly
        // maxBytes still passes.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes)
            return false;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

} // namespace Pipes
