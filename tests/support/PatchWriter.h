#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <cstdint>

// Writes delta patches for tests, independently of the applier: its own
// bitwise CRC, its own big-endian packing.

struct PatchTriple
{
    QByteArray diff;      // added to the old bytes at the old position
    QByteArray extra;     // copied as it is
    std::int32_t seek = 0;
    // Lengths written into the control triple when not -1 (to lie about
    // the blocks).
    std::int64_t addLength = -1;
    std::int64_t copyLength = -1;
};

// Header fields; the defaults are filled from the old file and the blocks.
struct PatchFields
{
    const char* tag = "MBDIFF10";
    bool setOldSize = false;
    std::uint32_t oldSize = 0;
    bool setOldCrc = false;
    std::uint32_t oldCrc = 0;
    std::uint32_t newSize = 0;
    int controlPadding = 0;  // bytes appended to the control block
};

// The usual CRC-32 (reflected 0xEDB88320, complemented at the end).
inline std::uint32_t referenceCrc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void appendBigEndian(QByteArray& out, std::uint32_t value)
{
    char raw[4];
    qToBigEndian(value, raw);
    out.append(raw, 4);
}

inline QByteArray writePatch(const QByteArray& old, const QList<PatchTriple>& triples, PatchFields fields = {})
{
    QByteArray control, diff, extra;
    std::uint32_t newSize = 0;
    for (const PatchTriple& triple : triples) {
        appendBigEndian(control, std::uint32_t(triple.addLength >= 0 ? triple.addLength : triple.diff.size()));
        appendBigEndian(control, std::uint32_t(triple.copyLength >= 0 ? triple.copyLength : triple.extra.size()));
        appendBigEndian(control, std::uint32_t(triple.seek));
        diff += triple.diff;
        extra += triple.extra;
        newSize += std::uint32_t(triple.diff.size() + triple.extra.size());
    }
    control.append(QByteArray(fields.controlPadding, '\0'));
    QByteArray patch(fields.tag, 8);
    appendBigEndian(patch, fields.setOldSize ? fields.oldSize : std::uint32_t(old.size()));
    appendBigEndian(patch, fields.setOldCrc ? fields.oldCrc : ~referenceCrc32(old));
    appendBigEndian(patch, fields.newSize ? fields.newSize : newSize);
    appendBigEndian(patch, std::uint32_t(control.size()));
    appendBigEndian(patch, std::uint32_t(diff.size()));
    appendBigEndian(patch, std::uint32_t(extra.size()));
    return patch + control + diff + extra;
}

// The diff bytes that turn `old` (from `at`) into `wanted`.
inline QByteArray diffBytes(const QByteArray& old, int at, const QByteArray& wanted)
{
    QByteArray diff(wanted.size(), '\0');
    for (int i = 0; i < wanted.size(); ++i)
        diff[i] = char(static_cast<unsigned char>(wanted[i]) - static_cast<unsigned char>(old[at + i]));
    return diff;
}

// A patch from `old` to `wanted`: the common length by adding, the rest
// copied from the extra block.
inline QByteArray makePatch(const QByteArray& old, const QByteArray& wanted)
{
    const int common = qMin(old.size(), wanted.size());
    return writePatch(old, { { diffBytes(old, 0, wanted.left(common)), wanted.mid(common), 0 } });
}
