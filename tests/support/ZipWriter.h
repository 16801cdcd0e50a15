/*
 * Builds ZIP archives in memory, byte by byte, for tests of a reader. A test describes each entry
 * in a ZipEntryLayout, and writeZip turns the list into local headers with their data, then the
 * central directory, then the end record. An optional field that is left unset falls back to the
 * value computed from the entry, so a plain layout gives a consistent archive and each override
 * makes one chosen contradiction. The zipwriter helpers supply the little-endian fields, the
 * compression and the encryption.
 */
#pragma once

#include <algorithm>

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <cstring>
#include <optional>

#include <zlib.h>

// Writes ZIP archives for tests, with knobs for the lies and damage that a
// reader must catch. Deflate comes from zlib; the layout and the
// traditional encryption are written here, apart from the reader.

struct ZipEntryLayout
{
    QByteArray name;
    QByteArray data;
    int method = 8;             // 0 stored, 8 deflated, anything else: data stored as it is
    QByteArray comment;
    quint16 versionNeeded = 20;
    // Hours, minutes and two-second units share 16 bits: 12:34:56 becomes 12, 34 and 28, which is
    // 0x645C.
    quint16 dosTime = (12 << 11) | (34 << 5) | (56 / 2);
    // Years count from 1980, so 14 March 2021 is packed from 41, 3 and 14 into 0x526E.
    quint16 dosDate = ((2021 - 1980) << 9) | (3 << 5) | 14;
    // Zeroes the CRC and both sizes in the local header and writes them after the data instead.
    bool descriptor = false;
    bool descriptorSignature = true;
    QByteArray password;        // non-empty: traditional encryption
    quint16 flags = 0;          // more general purpose flags (0x800: UTF-8 names)
    // Lies and damage.
    std::optional<quint32> centralSize;
    // Has no effect together with descriptor, because the local size is then written as zero.
    std::optional<quint32> localSize;
    // Replaces the CRC in the headers only; the descriptor and the encryption check byte keep the
    // CRC of data.
    std::optional<quint32> storedCrc;
    std::optional<QByteArray> localName;
    std::optional<quint32> headerOffset;  // the central record points here
    int flipDataByte = -1;      // index into the stored (compressed) bytes
    int cutStored = 0;          // bytes dropped from the end of the stored bytes
    // Bytes stored as they are under method 8 (data then stays empty; the
    // sizes and CRC come from centralSize, localSize and storedCrc).
    std::optional<QByteArray> deflated;
};

namespace zipwriter {

inline void le16(QByteArray& out, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    out.append(raw, 2);
}

inline void le32(QByteArray& out, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    out.append(raw, 4);
}

inline quint32 crc(const QByteArray& bytes)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// Compresses in a single call: the buffer has the size deflateBound gives for this stream, so
// Z_FINISH can complete without a loop, and the result is then cut to the bytes really written.
inline QByteArray rawDeflate(const QByteArray& data)
{
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    // Negative window bits make zlib leave out its own header and checksum, which a ZIP entry must
    // not contain.
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// The key state moves on with each plain byte, so one object serves one entry, and its bytes must
// be encrypted in order, the 12-byte header first.
class Cipher
{
public:
    explicit Cipher(const QByteArray& password)
    {
        for (char c : password)
            update(static_cast<unsigned char>(c));
    }

    char encrypt(char plain)
    {
        // The mask comes from the keys as they stand before this byte; updating them first would
        // give a stream that a reader cannot follow.
        const quint32 temp = (keys[2] & 0xFFFF) | 2;
        const unsigned char mask = static_cast<unsigned char>((temp * (temp ^ 1)) >> 8);
        update(static_cast<unsigned char>(plain));
        return char(static_cast<unsigned char>(plain) ^ mask);
    }

private:
    // One CRC-32 step without the inversions that zlib's crc32 applies before and after, which is
    // why that function cannot be used here.
    static quint32 crcByte(quint32 value, unsigned char c)
    {
        value ^= c;
        for (int bit = 0; bit < 8; ++bit)
            value = (value >> 1) ^ (0xEDB88320u & (0u - (value & 1u)));
        return value;
    }

    void update(unsigned char c)
    {
        // Each key feeds the next, so the order matters: the second takes the new low byte of the
        // first, the third the new high byte of the second.
        keys[0] = crcByte(keys[0], c);
        keys[1] = (keys[1] + (keys[0] & 0xFF)) * 134775813u + 1;
        keys[2] = crcByte(keys[2], static_cast<unsigned char>(keys[1] >> 24));
    }

    quint32 keys[3] = { 0x12345678u, 0x23456789u, 0x34567890u };
};

// An entry of `size` zero bytes, deflated piece by piece (never held whole).
inline ZipEntryLayout deflatedZeros(const QByteArray& name, quint32 size)
{
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray out;
    QByteArray chunk(64 * 1024, '\0');
    uLong sum = crc32(0, nullptr, 0);
    quint64 left = size;
    int flush = Z_NO_FLUSH;
    do {
        const uInt take = uInt(std::min<quint64>(left, quint64(zeros.size())));
        left -= take;
        sum = crc32(sum, reinterpret_cast<const Bytef*>(zeros.constData()), take);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = take;
        // The last piece must carry Z_FINISH. With 2.5 MiB the pieces are 1, 1 and 0.5 MiB and the
        // third finishes; a size of 0 still runs once and gives a valid empty stream.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled chunk may mean that more output is waiting, so the same input is
        // drained until space is left over.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
            stream.avail_out = uInt(chunk.size());
            deflate(&stream, flush);
            out.append(chunk.constData(), chunk.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    ZipEntryLayout entry;
    entry.name = name;
    entry.deflated = out;
    // As data stays empty, writeZip would otherwise record a size and CRC of zero.
    entry.centralSize = size;
    entry.localSize = size;
    entry.storedCrc = quint32(sum);
    return entry;
}

// The entry count is written twice, for this disk and for the whole archive; both it and the
// comment length are cut to 16 bits.
inline QByteArray endRecord(int entries, quint32 directorySize, quint32 directoryOffset, const QByteArray& comment)
{
    QByteArray out("PK\x05\x06", 4);
    le16(out, 0);
    le16(out, 0);
    le16(out, quint16(entries));
    le16(out, quint16(entries));
    le32(out, directorySize);
    le32(out, directoryOffset);
    le16(out, quint16(comment.size()));
    return out + comment;
}

} // namespace zipwriter

inline QByteArray writeZip(const QList<ZipEntryLayout>& entries, const QByteArray& archiveComment = QByteArray())
{
    using namespace zipwriter;
    QByteArray body, directory;
    for (const ZipEntryLayout& entry : entries) {
        const quint32 dataCrc = crc(entry.data);
        // Ready compressed bytes win over data whatever the method says.
        QByteArray stored = entry.deflated ? *entry.deflated : entry.method == 8 ? rawDeflate(entry.data) : entry.data;
        // Damage is done before encryption, so the right password still decrypts and the fault
        // shows up in the content. The index must lie within the stored bytes.
        if (entry.flipDataByte >= 0)
            stored[entry.flipDataByte] = char(stored[entry.flipDataByte] ^ 0x55);
        quint16 flags = entry.flags;
        if (!entry.password.isEmpty()) {
            flags |= 1;
            Cipher cipher(entry.password);
            QByteArray header(12, '\x5A');
            // The last header byte lets a reader check the password. With a descriptor the local
            // header has no CRC, so the high byte of the time is used, 0x64 by default.
            header[11] = char(entry.descriptor ? (entry.dosTime >> 8) : (dataCrc >> 24));
            QByteArray encrypted;
            for (char c : header + stored)
                encrypted.append(cipher.encrypt(c));
            stored = encrypted;
        }
        // Cutting comes before the size is taken, so the recorded compressed size and later
        // offsets agree with the shortened bytes.
        stored.chop(entry.cutStored);
        if (entry.descriptor)
            flags |= 8;
        const quint32 compressedSize = quint32(stored.size());
        // Taken before the local header is appended. After a first entry with a 5-byte name and 10
        // stored bytes, the second starts at 30 + 5 + 10 = 45.
        const quint32 offset = quint32(body.size());

        QByteArray local("PK\x03\x04", 4);
        le16(local, entry.versionNeeded);
        le16(local, flags);
        le16(local, quint16(entry.method));
        le16(local, entry.dosTime);
        le16(local, entry.dosDate);
        le32(local, entry.descriptor ? 0 : entry.storedCrc.value_or(dataCrc));
        le32(local, entry.descriptor ? 0 : compressedSize);
        le32(local, entry.descriptor ? 0 : entry.localSize.value_or(quint32(entry.data.size())));
        const QByteArray localName = entry.localName.value_or(entry.name);
        le16(local, quint16(localName.size()));
        le16(local, 0);
        body += local + localName + stored;
        if (entry.descriptor) {
            if (entry.descriptorSignature)
                body += QByteArray("PK\x07\x08", 4);
            le32(body, dataCrc);
            le32(body, compressedSize);
            le32(body, quint32(entry.data.size()));
        }

        QByteArray central("PK\x01\x02", 4);
        le16(central, 0x031E);
        le16(central, entry.versionNeeded);
        le16(central, flags);
        le16(central, quint16(entry.method));
        le16(central, entry.dosTime);
        le16(central, entry.dosDate);
        le32(central, entry.storedCrc.value_or(dataCrc));
        le32(central, compressedSize);
        le32(central, entry.centralSize.value_or(quint32(entry.data.size())));
        le16(central, quint16(entry.name.size()));
        le16(central, 0);
        le16(central, quint16(entry.comment.size()));
        le16(central, 0);
        le16(central, 0);
        le32(central, 0);
        le32(central, entry.headerOffset.value_or(offset));
        directory += central + entry.name + entry.comment;
    }
    // The directory starts where the entries end, so its offset is the size of body.
    return body + directory
        + endRecord(entries.size(), quint32(directory.size()), quint32(body.size()), archiveComment);
}
