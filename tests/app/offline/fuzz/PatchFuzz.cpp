// The delta patch applier on arbitrary patches. The old file is made to
// the size the header names (up to a limit), so that the blocks are
// reached; the checksum step has its own tests.

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

#include "offline/DeltaPatch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    QByteArray patchBytes(reinterpret_cast<const char*>(data), int(size));
    QBuffer patch(&patchBytes);
    patch.open(QIODevice::ReadOnly);
    PatchHeader header;
    if (readPatchHeader(patch, header) != PatchOk || header.oldSize > (1u << 20))
        return 0;
    QByteArray old(int(header.oldSize), '\0');
    for (int i = 0; i < old.size(); ++i)
        old[i] = char(i * 31 + 7);
    QByteArray output;
    QBuffer newFile(&output);
    newFile.open(QIODevice::WriteOnly);
    const int result =
        applyPatchBlocks(header, patch, reinterpret_cast<const unsigned char*>(old.constData()), newFile);
    // Every byte written came from a diff or an extra byte.
    if (std::uint64_t(output.size()) > std::uint64_t(header.diffLength) + header.extraLength)
        abort();
    if (result != PatchOk && result != PatchMalformed)
        abort();
    return 0;
}
