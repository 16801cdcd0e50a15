/*
 * Rebuilds a file from its old version and a patch held in three consecutive blocks. applyPatch
 * checks the patch header, then the old file's size and checksum, and only then opens the new file
 * and hands over to applyPatchBlocks. That function reads the patch from where readPatchHeader
 * stopped, so the two must run in this order on the same device. The old file and the patch body
 * are held in memory whole, while the output is written run by run.
 */
#include "offline/DeltaPatch.h"

#include <QFile>

#include <cstring>
#include <memory>
#include <new>

#include <zlib.h>

namespace {

const char kTag[8] = { 'M', 'B', 'D', 'I', 'F', 'F', '1', '0' };
const int kHeaderSize = 32;
const int kTripleSize = 12;

std::uint32_t bigEndian32(const unsigned char* bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8)
        | std::uint32_t(bytes[3]);
}

// Reads exactly `length` bytes, continuing after partial reads.
// PatchOk, PatchIoError on a read error, PatchMalformed at an early end.
int readFully(QIODevice& device, unsigned char* buffer, std::uint64_t length)
{
    std::uint64_t done = 0;
    while (done < length) {
        const qint64 got = device.read(reinterpret_cast<char*>(buffer + done), qint64(length - done));
        if (got < 0)
            return PatchIoError;
        if (got == 0)
            return PatchMalformed;
        done += std::uint64_t(got);
    }
    return PatchOk;
}

bool writeFully(QIODevice& device, const unsigned char* bytes, std::uint32_t length)
{
    // An empty run succeeds without calling the device, so triples that only add, only copy or
    // only seek need no special case.
    return length == 0 || device.write(reinterpret_cast<const char*>(bytes), qint64(length)) == qint64(length);
}

template <typename T>
std::unique_ptr<T[]> allocate(std::uint64_t count)
{
    // One byte at least, so that an empty block still has an address.
    return std::unique_ptr<T[]>(new (std::nothrow) T[count ? count : 1]);
}

} // namespace

std::uint32_t patchChecksum(const unsigned char* bytes, size_t length)
{
    // Empty input shows the missing complement: its usual CRC-32 is 0, so this returns 0xFFFFFFFF.
    return ~std::uint32_t(crc32_z(0L, bytes, length));
}

int readPatchHeader(QIODevice& patch, PatchHeader& header)
{
    unsigned char raw[kHeaderSize];
    // A patch too short to hold a header is reported as PatchIoError, not as PatchMalformed.
    if (patch.read(reinterpret_cast<char*>(raw), kHeaderSize) != kHeaderSize)
        return PatchIoError;
    header.oldSize = bigEndian32(raw + 8);
    header.oldCrc = bigEndian32(raw + 12);
    header.newSize = bigEndian32(raw + 16);
    header.controlLength = bigEndian32(raw + 20);
    header.diffLength = bigEndian32(raw + 24);
    header.extraLength = bigEndian32(raw + 28);
    const qint64 patchSize = patch.size();
    if (patchSize < 0)
        return PatchIoError;
    if (memcmp(raw, kTag, sizeof kTag) != 0)
        return PatchMalformed;
    // Three 32-bit lengths cannot overflow a 64-bit sum.
    const std::uint64_t expected = std::uint64_t(kHeaderSize) + header.controlLength + header.diffLength
        + header.extraLength;
    // The blocks must fill the patch exactly: lengths of 24, 100 and 50 need a patch of 206 bytes,
    // and both a cut-off file and one with trailing bytes are refused.
    return expected == std::uint64_t(patchSize) ? PatchOk : PatchMalformed;
}

int applyPatchBlocks(const PatchHeader& header, QIODevice& patch, const unsigned char* oldBytes,
                     QIODevice& newFile)
{
    // The sum is made in 64 bits because three 32-bit lengths can exceed 32 bits together.
    const std::uint64_t bodyLength = std::uint64_t(header.controlLength) + header.diffLength + header.extraLength;
    std::unique_ptr<unsigned char[]> body = allocate<unsigned char>(bodyLength);
    if (!body)
        return PatchNoMemory;
    if (const int result = readFully(patch, body.get(), bodyLength))
        return result;
    // Whole triples keep the loop inside the control block: with 30 bytes, the third triple would
    // start at 24 and read up to 36, into the diff block.
    if (header.controlLength % kTripleSize != 0)
        return PatchMalformed;

    const unsigned char* control = body.get();
    unsigned char* diff = body.get() + header.controlLength;
    const unsigned char* extra = diff + header.diffLength;
    // Positions and cursors stay within 0..size, so no sum below overflows
    // 64 bits and no byte outside the blocks is touched.
    std::uint64_t oldPos = 0;
    std::uint64_t diffPos = 0;
    std::uint64_t extraPos = 0;
    for (std::uint32_t at = 0; at < header.controlLength; at += kTripleSize) {
        const std::uint32_t addLength = bigEndian32(control + at);
        const std::uint32_t copyLength = bigEndian32(control + at + 4);
        const std::int32_t seek = std::int32_t(bigEndian32(control + at + 8));

        // Comparing with what is left avoids adding to a position first. With an old size of 100
        // and oldPos at 90, an addLength of 10 passes and 11 is refused.
        if (addLength > header.oldSize - oldPos || addLength > header.diffLength - diffPos)
            return PatchMalformed;
        // The sums replace the diff bytes in place, which needs no second buffer and works because
        // diffPos only moves forward, so no diff byte is used twice. They wrap at 256: a diff byte
        // of 0xFF on an old byte of 0x05 gives 0x04.
        unsigned char* run = diff + diffPos;
        for (std::uint32_t i = 0; i < addLength; ++i)
            run[i] = static_cast<unsigned char>(run[i] + oldBytes[oldPos + i]);
        if (!writeFully(newFile, run, addLength))
            return PatchShortWrite;
        oldPos += addLength;
        diffPos += addLength;

        if (copyLength > header.extraLength - extraPos)
            return PatchMalformed;
        if (!writeFully(newFile, extra + extraPos, copyLength))
            return PatchShortWrite;
        extraPos += copyLength;

        // The seek is signed and counts from the end of the run just added: from 50, a stored
        // 0xFFFFFFF6 is -10 and leads to 40. Landing exactly on the old size is allowed; a later
        // triple that adds bytes from there fails the check above.
        const std::int64_t target = std::int64_t(oldPos) + seek;
        if (target < 0 || target > std::int64_t(header.oldSize))
            return PatchMalformed;
        oldPos = std::uint64_t(target);
    }
    return PatchOk;
}

int applyPatch(const QString& oldPath, const QString& patchPath, const QString& newPath)
{
    QFile patch(patchPath);
    if (!patch.open(QIODevice::ReadOnly))
        return PatchIoError;
    PatchHeader header;
    if (const int result = readPatchHeader(patch, header))
        return result;

    QFile oldFile(oldPath);
    if (!oldFile.open(QIODevice::ReadOnly))
        return PatchIoError;
    const qint64 oldFileSize = oldFile.size();
    if (oldFileSize < 0)
        return PatchIoError;
    // Comparing sizes first refuses a wrong old file before memory is taken for it or its bytes
    // are read.
    if (std::uint64_t(oldFileSize) != header.oldSize)
        return PatchMalformed;
    std::unique_ptr<unsigned char[]> oldBytes = allocate<unsigned char>(header.oldSize);
    if (!oldBytes)
        return PatchNoMemory;
    if (header.oldSize > 0
        && oldFile.read(reinterpret_cast<char*>(oldBytes.get()), qint64(header.oldSize)) != qint64(header.oldSize))
        return PatchIoError;
    oldFile.close();
    if (patchChecksum(oldBytes.get(), header.oldSize) != header.oldCrc)
        return PatchWrongChecksum;

    QFile newFile(newPath);
    if (!newFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return PatchIoError;
    // The patch still stands just behind its header here, which is where the block reader expects
    // it. An error from it outranks a failing flush below, so the first cause is the one returned.
    const int result = applyPatchBlocks(header, patch, oldBytes.get(), newFile);
    // A write that only fails when the buffered bytes reach the disk counts
    // as a short write too.
    if (!newFile.flush() && result == PatchOk)
        return PatchShortWrite;
    newFile.close();
    return result;
}
