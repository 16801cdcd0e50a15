#pragma once

#include <cstddef>
#include <string>

// A helper program's standard input, or any other pipe or socket, read to
// its end under a size, through interrupted calls. Exact reads and whole
// writes are FdIo's.
namespace Pipes {

// Reads `fd` to its end into `bytes`; false on a read error or once more
// than `maxBytes` came.
bool readAll(int fd, std::string& bytes, size_t maxBytes);

} // namespace Pipes
