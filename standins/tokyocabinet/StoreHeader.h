#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The head of a B+ tree file: the hash database's first 256 bytes, which
// Tokyo Cabinet trusts when it opens the file. It divides by the bucket
// count, shifts by the alignment and free-pool powers and maps the bucket
// array and the file by the sizes written there; a damaged head made it
// divide by zero (SIGFPE) or read outside the file at every start. A file
// whose head does not hold together is refused before it is opened.
class StoreHeader
{
public:
    static constexpr std::size_t Size = 256;

    // Whether the file may be handed to Tokyo Cabinet: an empty one (a
    // writer makes its head), or one whose head holds together. `why` says
    // what does not; a file that cannot be read is left to Tokyo Cabinet.
    static bool isSound(const std::string& path, std::string& why);

    // The same for a head read into memory (`size` bytes of it) of a file
    // of `fileSize` bytes.
    static bool isSound(const unsigned char* head, std::size_t size, uint64_t fileSize, std::string& why);

    // The `why` of a file that is no Tokyo Cabinet file at all.
    static const char* const NotTokyoCabinet;
};
