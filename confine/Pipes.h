#pragma once

#include <cstddef>
#include <string>

// A helper program's standard input and output: read to the end and
// written whole, through interrupted calls.
namespace Pipes {

// Reads `fd` to its end into `bytes`; false on a read error or once more
// than `maxBytes` came.
bool readAll(int fd, std::string& bytes, size_t maxBytes);

// Writes all `size` bytes; false when that fails (the reader is gone).
bool writeAll(int fd, const char* data, size_t size);

} // namespace Pipes
