#pragma once

#include <cstddef>
#include <string>

// A helper program's standard input and output, and any other pipe or
// socket: read to the end or to a size, and written whole, through
// interrupted calls.
namespace Pipes {

// Reads `fd` to its end into `bytes`; false on a read error or once more
// than `maxBytes` came.
bool readAll(int fd, std::string& bytes, size_t maxBytes);

// Reads exactly `size` bytes; false at the end or on a read error before.
bool readExact(int fd, void* data, size_t size);

// Writes all `size` bytes; false when that fails (the reader is gone: a
// socket then gives an error, never SIGPIPE).
bool writeAll(int fd, const char* data, size_t size);

} // namespace Pipes
