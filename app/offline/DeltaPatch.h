#pragma once

#include <cstddef>
#include <cstdint>

class QIODevice;
class QString;

// The updater's delta patches ("MBDIFF10"): a bsdiff-style control block of
// (add, copy, seek) triples, a diff block added byte by byte to the old
// file, and an extra block copied as it is. All numbers are big-endian
// 32-bit; the header carries the old file's size and checksum.

enum PatchResult {
    PatchOk = 0,
    PatchNoMemory = 1,
    PatchWrongChecksum = 4,
    PatchIoError = 6,
    PatchShortWrite = 7,
    PatchMalformed = 8
};

struct PatchHeader
{
    std::uint32_t oldSize = 0;
    std::uint32_t oldCrc = 0;
    std::uint32_t newSize = 0;
    std::uint32_t controlLength = 0;
    std::uint32_t diffLength = 0;
    std::uint32_t extraLength = 0;
};

// Rebuilds `newPath` from `oldPath` and `patchPath`; returns a PatchResult.
// The old file and the patch are only read. The new file is created only
// once the old file has passed its size and checksum checks; after a later
// failure it keeps what was written and the caller removes it.
int applyPatch(const QString& oldPath, const QString& patchPath, const QString& newPath);

// Reads and checks the 32-byte header against the patch's whole size.
int readPatchHeader(QIODevice& patch, PatchHeader& header);

// Writes the new file from the blocks that follow the header. `oldBytes`
// holds header.oldSize bytes.
int applyPatchBlocks(const PatchHeader& header, QIODevice& patch, const unsigned char* oldBytes,
                     QIODevice& newFile);

// The header's old-file checksum: the CRC-32 register without its final
// complement, that is the complement of the usual CRC-32.
std::uint32_t patchChecksum(const unsigned char* bytes, size_t length);
