/*
 * Reads a ZIP archive's directory into a map and extracts entries from it. openArchive finds the
 * end record, follows it to the central directory and parses the records one by one. extractAll
 * first tests the names and ranges of the whole directory and the sizes of the wanted entries,
 * then hands each of these to extractFile, which picks the target and has extractData decrypt,
 * inflate and verify the bytes. readBuffer and inflateBuffer are shared scratch space: a call that
 * reads may overwrite what an earlier one left there. Results are UnZip codes, with Ok as zero.
 */
#include "offline/UnzipPrivate.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "core/SystemUtils.h"
#include "platform/AtomicSaveDevice.h"
#include "offline/UnZip.h"

namespace {

// Fixed parts only, signature included; names, extra fields and comments follow with lengths of
// their own. The encryption header counts as part of an entry's compressed size.
const int kEndRecordSize = 22;
const int kCentralRecordSize = 46;
const int kLocalHeaderSize = 30;
const int kEncryptionHeaderSize = 12;
const unsigned char kCentralSignature[4] = { 0x50, 0x4B, 0x01, 0x02 };
const unsigned char kLocalSignature[4] = { 0x50, 0x4B, 0x03, 0x04 };
const unsigned char kEndSignature[4] = { 0x50, 0x4B, 0x05, 0x06 };
const unsigned char kDescriptorSignature[4] = { 0x50, 0x4B, 0x07, 0x08 };

quint16 le16(const unsigned char* bytes)
{
    return quint16(bytes[0] | (bytes[1] << 8));
}

quint32 le32(const unsigned char* bytes)
{
    // Each byte is widened first: 0x80 or more shifted by 24 as an int would run into the sign
    // bit.
    return quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16) | (quint32(bytes[3]) << 24);
}

// The traditional PKWARE stream cipher.
class Keys
{
public:
    // The keys start from fixed values and take in each password byte. They change with every byte
    // decrypted, so each entry needs a new object.
    Keys(const quint32* table, const QByteArray& password)
        : m_table(table)
    {
        for (char c : password)
            update(static_cast<unsigned char>(c));
    }

    unsigned char decrypt(unsigned char c)
    {
        // The key stream byte depends on m_keys[2] alone. The keys then advance with the decrypted
        // byte, so the bytes must pass through in order, with none left out.
        const quint32 temp = (m_keys[2] & 0xFFFF) | 2;
        c = static_cast<unsigned char>(c ^ ((temp * (temp ^ 1)) >> 8));
        update(c);
        return c;
    }

    void decrypt(unsigned char* bytes, qint64 length)
    {
        for (qint64 i = 0; i < length; ++i)
            bytes[i] = decrypt(bytes[i]);
    }

private:
    // One step of CRC-32 from zlib's table, without the usual inversion before and after.
    quint32 crc(quint32 value, unsigned char c) const { return m_table[(value ^ c) & 0xFF] ^ (value >> 8); }

    void update(unsigned char c)
    {
        m_keys[0] = crc(m_keys[0], c);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
        m_keys[2] = crc(m_keys[2], static_cast<unsigned char>(m_keys[1] >> 24));
    }

    const quint32* m_table;
    quint32 m_keys[3] = { 0x12345678u, 0x23456789u, 0x34567890u };
};

// General purpose flag bit 11: the entry's name and comment are UTF-8.
constexpr unsigned char kUtf8Flag = 0x08;  // in the flags' second byte

// An entry's name or comment as the format says: UTF-8 when the entry is
// flagged so, else code page 437 (the format's own). Normalization forms
// are kept as written. Invalid UTF-8 comes out with U+FFFD, which no safe
// name holds.
QString entryText(const unsigned char* bytes, int length, const unsigned char flags[2])
{
    const char* text = reinterpret_cast<const char*>(bytes);
    // Bit 11 of the little-endian flags is bit 3 of the second byte, hence 0x08.
    if (flags[1] & kUtf8Flag) {
        QTextCodec::ConverterState state;
        const QString decoded = QTextCodec::codecForMib(106)->toUnicode(text, length, &state);
        // remainingChars catches a sequence cut off at the end. The whole text then becomes a
        // single U+FFFD, and checkEntryNames refuses an archive with such a name.
        return state.invalidChars == 0 && state.remainingChars == 0 ? decoded : QString(QChar::ReplacementCharacter);
    }
    // Looked up once; a Qt without this codec falls back to Latin-1, which agrees with code page
    // 437 for printable ASCII.
    static QTextCodec* const cp437 = QTextCodec::codecForName("IBM437");
    return cp437 ? cp437->toUnicode(text, length) : QString::fromLatin1(text, length);
}

// Absolute names, drive letters and ".." components would reach outside the
// target folder; both separators count, as archives made on either system do.
bool isSafeEntryName(const QString& name)
{
    // A NUL would end the path early once it reaches a system call.
    if (name.isEmpty() || name.contains(QChar(0)) || name.contains(QChar(QChar::ReplacementCharacter))
        || name.startsWith(QLatin1Char('/'))
        || name.startsWith(QLatin1Char('\\')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return false;
    // Whole components are compared, so a..b passes while a\..\b is refused.
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    return !parts.contains(QStringLiteral(".."));
}

} // namespace

UnzipPrivate::UnzipPrivate()
    : readBuffer(new unsigned char[kBufferSize])
    , inflateBuffer(new unsigned char[kBufferSize])
    , crcTable(reinterpret_cast<const quint32*>(get_crc_table()))
{
}

UnzipPrivate::~UnzipPrivate()
{
    closeArchive();
}

// A short read, as at the end of the file, counts as a failure, so callers need not look at the
// length.
int UnzipPrivate::readExactly(unsigned char* buffer, qint64 length)
{
    return device->read(reinterpret_cast<char*>(buffer), length) == length ? UnZip::Ok : UnZip::ReadFailed;
}

int UnzipPrivate::openArchive(const QString& path)
{
    // A failed open therefore also closes the archive that was open before.
    closeArchive();
    if (!QFileInfo::exists(path))
        return UnZip::FileNotFound;
    ownFile = new QFile(path);
    if (!ownFile->open(QIODevice::ReadOnly)) {
        delete ownFile;
        ownFile = nullptr;
        return UnZip::OpenFailed;
    }
    device = ownFile;

    int result = seekEndOfCentralDir();
    // The count only tells an empty archive from one with records; the loop below goes by
    // signatures.
    if (result == UnZip::Ok && entryCount > 0) {
        bool anyRead = false;
        int records = 0;
        for (;;) {
            const qint64 got = device->read(reinterpret_cast<char*>(readBuffer.get()), 4);
            if (got != 4) {
                if (anyRead) {
                    qDebug() << "Corrupted zip archive. Some files might be extracted.";
                    result = UnZip::PartiallyCorrupted;
                } else {
                    qDebug() << "Corrupted or invalid zip archive. Closing.";
                    result = UnZip::Corrupted;
                }
                break;
            }
            // Another signature, the end record's for instance, is the normal end of the
            // directory, and result stays Ok.
            if (memcmp(readBuffer.get(), kCentralSignature, 4) != 0)
                break;
            // The directory is read until its records end, whatever count
            // the end record gives: the bound applies as it is read.
            if (maxEntries > 0 && ++records > maxEntries) {
                // With a bound of 2 the third record is refused before it is parsed; records
                // skipped as unsupported count as well.
                qDebug() << "Refusing the archive: more than" << maxEntries << "entries";
                result = UnZip::TooManyEntries;
                break;
            }
            result = parseCentralDirectoryRecord();
            if (result != UnZip::Ok)
                break;
            anyRead = true;
        }
    }
    // No half-read directory is kept: after a failure extractAll answers NoOpenArchive.
    if (result != UnZip::Ok)
        closeArchive();
    return result;
}

// Finds the end record, takes the directory's place from it and leaves the device at the
// directory's first record, where openArchive reads on.
int UnzipPrivate::seekEndOfCentralDir()
{
    const qint64 length = device->size();
    if (length < kEndRecordSize)
        return UnZip::InvalidArchive;
    unsigned char* buffer = readBuffer.get();
    qint64 recordAt = -1;
    if (!device->seek(length - kEndRecordSize))
        return UnZip::SeekFailed;
    if (readExactly(buffer, kEndRecordSize) != UnZip::Ok)
        return UnZip::ReadFailed;
    // Without an archive comment the record is the last 22 bytes, which saves the search.
    if (memcmp(buffer, kEndSignature, 4) == 0) {
        recordAt = length - kEndRecordSize;
    } else {
        // The last signature before the end, searched backwards in chunks
        // (a comment may follow the record).
        qint64 end = length - kEndRecordSize - 1 + 4;  // one past the last byte a signature may cover
        // In a file of 100 bytes the test above covered offset 78; end is 81 here, so the first
        // place tried is 77. The search goes on to the start of the file if need be.
        while (end >= 4 && recordAt < 0) {
            const qint64 start = std::max<qint64>(0, end - kBufferSize);
            if (!device->seek(start))
                return UnZip::SeekFailed;
            if (readExactly(buffer, end - start) != UnZip::Ok)
                return UnZip::ReadFailed;
            for (qint64 i = end - start - 4; i >= 0; --i) {
                if (memcmp(buffer + i, kEndSignature, 4) == 0) {
                    recordAt = start + i;
                    break;
                }
            }
            if (start == 0)
                break;
            end = start + 3;  // chunks overlap by three bytes
        }
        if (recordAt < 0)
            return UnZip::InvalidArchive;
        if (!device->seek(recordAt))
            return UnZip::SeekFailed;
        if (readExactly(buffer, kEndRecordSize) != UnZip::Ok)
            return UnZip::ReadFailed;
    }
    endRecordOffset = quint32(recordAt);
    // Offsets here count from the signature, unlike those in the record parsers below.
    entryCount = le16(buffer + 10);
    directoryOffset = le32(buffer + 16);
    const quint16 commentLength = le16(buffer + 20);
    if (commentLength != 0) {
        // This overwrites the record in the buffer, so its fields have to be taken out before. Up
        // to 65535 bytes arrive in one read, and the buffer must hold that many.
        if (readExactly(buffer, commentLength) != UnZip::Ok)
            return UnZip::ReadFailed;
        comment = QString::fromLatin1(reinterpret_cast<const char*>(buffer), commentLength);
    }
    return device->seek(directoryOffset) ? UnZip::Ok : UnZip::SeekFailed;
}

// Reads one record behind its signature and leaves the device at the next one, after a skipped
// record too, since openArchive reads the next signature from there.
int UnzipPrivate::parseCentralDirectoryRecord()
{
    unsigned char* buffer = readBuffer.get();
    if (readExactly(buffer, kCentralRecordSize - 4) != UnZip::Ok)
        return UnZip::ReadFailed;
    // Offsets below are those of the record minus the 4 signature bytes.
    const unsigned versionNeeded = buffer[2];
    const quint16 method = le16(buffer + 6);
    const quint16 nameLength = le16(buffer + 24);
    const quint16 extraLength = le16(buffer + 26);
    const quint16 commentLength = le16(buffer + 28);

    bool skip = false;
    if (method != 0 && method != 8) {
        qDebug() << "Unsupported compression method. Skipping file.";
        skip = true;
    }
    if (!skip && nameLength == 0) {
        qDebug() << "Skipping file with no name.";
        skip = true;
    }
    unsigned char* names = inflateBuffer.get();
    // The name is read even for a record to be skipped, so that the jump below starts behind it
    // and covers just the extra field and the comment.
    if (device->read(reinterpret_cast<char*>(names), nameLength) != nameLength)
        return UnZip::ReadFailed;
    const unsigned char* flags = buffer + 4;
    const QString name = entryText(names, nameLength, flags);
    // The number is ten times the version: 45 is shown as 4.5, and 20, or 2.0, is the highest
    // accepted.
    if (!skip && versionNeeded > 20) {
        QString version = QString::number(versionNeeded);
        if (version.size() == 2)
            version.insert(1, QLatin1Char('.'));
        qDebug() << QStringLiteral("Unsupported PKZip version (%1). Skipping file: %2")
                        .arg(version, name.isEmpty() ? QStringLiteral("<undefined>") : name);
        skip = true;
    }
    if (skip) {
        ++skippedCount;
        return device->seek(device->pos() + extraLength + commentLength) ? UnZip::Ok : UnZip::SeekFailed;
    }

    EntryRecord record;
    memcpy(record.flags, buffer + 4, 2);
    record.method = method;
    memcpy(record.dosTime, buffer + 8, 2);
    memcpy(record.dosDate, buffer + 10, 2);
    record.crc = le32(buffer + 12);
    record.compressedSize = le32(buffer + 16);
    record.size = le32(buffer + 20);
    record.headerOffset = le32(buffer + 38);
    if (!device->seek(device->pos() + extraLength))
        return UnZip::SeekFailed;
    if (commentLength > 0) {
        if (device->read(reinterpret_cast<char*>(names), commentLength) != commentLength)
            return UnZip::ReadFailed;
        record.comment = entryText(names, commentLength, record.flags);
    }
    if (!entries)
        entries = new QMap<QString, EntryRecord>;
    // A later record with the same name replaces the earlier one. The map also gives the name
    // order in which entries are listed and extracted.
    entries->insert(name, record);
    return UnZip::Ok;
}

// Checks the local header, and the data descriptor if there is one, against the directory record,
// then stores where the data begins. The directory's values are the ones used afterwards; the
// local ones serve as a cross-check.
int UnzipPrivate::parseLocalHeaderRecord(const QString& name, EntryRecord& entry)
{
    unsigned char* buffer = readBuffer.get();
    if (!device->seek(entry.headerOffset))
        return UnZip::SeekFailed;
    if (readExactly(buffer, 4) != UnZip::Ok)
        return UnZip::ReadFailed;
    if (memcmp(buffer, kLocalSignature, 4) != 0)
        return UnZip::InvalidArchive;
    if (readExactly(buffer, kLocalHeaderSize - 4) != UnZip::Ok)
        return UnZip::ReadFailed;
    // Offsets below are those of the header minus the 4 signature bytes.
    const bool descriptor = entry.hasDataDescriptor();
    if (memcmp(buffer + 2, entry.flags, 2) != 0 || le16(buffer + 4) != entry.method
        || memcmp(buffer + 6, entry.dosTime, 2) != 0 || memcmp(buffer + 8, entry.dosDate, 2) != 0)
        return UnZip::HeaderConsistencyError;
    // With a descriptor these fields need not be filled in, as the writer may learn the values
    // only after the data; the descriptor is compared below instead.
    if (!descriptor
        && (le32(buffer + 10) != entry.crc || le32(buffer + 14) != entry.compressedSize
            || le32(buffer + 18) != entry.size))
        return UnZip::HeaderConsistencyError;
    const quint16 nameLength = le16(buffer + 22);
    const quint16 extraLength = le16(buffer + 24);
    if (nameLength == 0)
        return UnZip::HeaderConsistencyError;
    unsigned char* names = inflateBuffer.get();
    if (readExactly(names, nameLength) != UnZip::Ok)
        return UnZip::ReadFailed;
    // The directory's flags can decode this name because the local flags were found equal above.
    if (entryText(names, nameLength, entry.flags) != name) {
        qDebug() << "Filename in local header mismatches.";
        return UnZip::HeaderConsistencyError;
    }
    // The local extra field may differ in length from the directory's, so the start of the data
    // cannot be worked out from the directory alone.
    const qint64 dataOffset = device->pos() + extraLength;
    if (!device->seek(dataOffset))
        return UnZip::SeekFailed;
    // The offset is kept in 32 bits; a larger value would wrap to a wrong place.
    if (dataOffset > qint64(0xFFFFFFFFu))
        return UnZip::HeaderConsistencyError;
    entry.dataOffset = quint32(dataOffset);

    if (descriptor) {
        if (!device->seek(dataOffset + entry.compressedSize))
            return UnZip::SeekFailed;
        if (readExactly(buffer, 4) != UnZip::Ok)
            return UnZip::ReadFailed;
        unsigned char* fields = buffer;
        // The descriptor's signature is optional. With it, 12 more bytes overwrite the buffer from
        // its start; without it, the 4 bytes read are the CRC and 8 more follow. Either way fields
        // points at CRC, compressed size and size.
        if (memcmp(buffer, kDescriptorSignature, 4) == 0) {
            if (readExactly(buffer, 12) != UnZip::Ok)
                return UnZip::ReadFailed;
        } else if (readExactly(buffer + 4, 8) != UnZip::Ok) {
            return UnZip::ReadFailed;
        }
        if (le32(fields) != entry.crc || le32(fields + 4) != entry.compressedSize || le32(fields + 8) != entry.size)
            return UnZip::HeaderConsistencyError;
    }
    // Set only after all checks, so a second extraction of this entry goes straight to the data.
    entry.headerChecked = true;
    return UnZip::Ok;
}

// Sends the entry's decrypted and inflated bytes to out, or only verifies them when out is null.
// Bytes reach out before the CRC is known, so on a result other than Ok the caller has to discard
// what was written.
int UnzipPrivate::extractData(const QString& name, EntryRecord& entry, QIODevice* out)
{
    if (!entry.headerChecked) {
        if (const int result = parseLocalHeaderRecord(name, entry))
            return result;
    }
    if (!device->seek(entry.dataOffset))
        return UnZip::SeekFailed;

    qint64 remaining = entry.compressedSize;
    std::unique_ptr<Keys> keys;
    if (entry.isEncrypted()) {
        unsigned char header[kEncryptionHeaderSize];
        if (remaining < kEncryptionHeaderSize || readExactly(header, kEncryptionHeaderSize) != UnZip::Ok)
            return UnZip::Corrupted;
        keys.reset(new Keys(crcTable, password.toLatin1()));
        keys->decrypt(header, kEncryptionHeaderSize);
        // The last header byte repeats one the reader already knows: the highest of the CRC, or
        // the high byte of the time when a descriptor is used, as the CRC may not be known when
        // the header is written. About one wrong password in 256 passes this test and is left to
        // the checks on the data.
        const unsigned char check = entry.hasDataDescriptor() ? entry.dosTime[1] : static_cast<unsigned char>(entry.crc >> 24);
        if (header[kEncryptionHeaderSize - 1] != check) {
            qDebug() << QStringLiteral("Unable to decrypt %1").arg(name);
            return UnZip::Skip;
        }
        remaining -= kEncryptionHeaderSize;
    }
    // Nothing is left, as when the encryption header was all the entry held: only a size and CRC
    // of zero fit.
    if (remaining == 0)
        return entry.crc == 0 && entry.size == 0 ? UnZip::Ok : UnZip::Corrupted;

    unsigned char* input = readBuffer.get();
    unsigned char* output = inflateBuffer.get();
    quint32 crc = crc32(0L, Z_NULL, 0);
    // Nothing beyond the size the directory gives is ever produced: an entry
    // that inflates to more is refused as it grows.
    quint64 produced = 0;
    // Counts and tests before writing, so the block that would exceed the size is dropped whole.
    // The int casts give the lambda a single return type.
    auto deliver = [&](const unsigned char* bytes, qint64 length) {
        produced += quint64(length);
        if (produced > entry.size)
            return int(UnZip::Corrupted);
        crc = crc32(crc, bytes, uInt(length));
        if (out && out->write(reinterpret_cast<const char*>(bytes), length) != length)
            return int(UnZip::WriteFailed);
        return int(UnZip::Ok);
    };

    if (entry.method == 0) {
        while (remaining > 0) {
            const qint64 got = device->read(reinterpret_cast<char*>(input), std::min<qint64>(remaining, kBufferSize));
            if (got < 0)
                return UnZip::ReadFailed;
            // The file ended early; the size and CRC test at the end turns this into Corrupted.
            if (got == 0)
                break;
            remaining -= got;
            if (keys)
                keys->decrypt(input, got);
            if (const int result = deliver(input, got))
                return result;
        }
    } else {
        z_stream stream;
        memset(&stream, 0, sizeof stream);
        // Negative window bits mean a raw deflate stream, as ZIP stores no zlib header or trailer.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return UnZip::ZlibError;
        int status = Z_OK;
        int result = UnZip::Ok;
        while (remaining > 0 && status != Z_STREAM_END && result == UnZip::Ok) {
            const qint64 got = device->read(reinterpret_cast<char*>(input), std::min<qint64>(remaining, kBufferSize));
            if (got < 0) {
                result = UnZip::ReadFailed;
                break;
            }
            if (got == 0)
                break;
            remaining -= got;
            if (keys)
                keys->decrypt(input, got);
            stream.next_in = input;
            stream.avail_in = uInt(got);
            // A full output buffer can mean that more is pending, so inflate runs again on the
            // same input. If nothing was pending it gives Z_BUF_ERROR, which is not treated as a
            // failure: zero bytes are delivered and the next input is read.
            do {
                stream.next_out = output;
                stream.avail_out = kBufferSize;
                status = inflate(&stream, Z_NO_FLUSH);
                if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR
                    || status == Z_STREAM_ERROR) {
                    result = UnZip::ZlibError;
                    break;
                }
                result = deliver(output, kBufferSize - stream.avail_out);
            } while (result == UnZip::Ok && stream.avail_out == 0 && status != Z_STREAM_END);
        }
        // Errors inside the loop break rather than return, so that zlib's memory is freed here.
        inflateEnd(&stream);
        if (result != UnZip::Ok)
            return result;
    }
    return crc == entry.crc && produced == entry.size ? UnZip::Ok : UnZip::Corrupted;
}

// Looks at the whole directory, also at entries a filter would leave out, so one refused name
// stops the extraction before the first file is written.
int UnzipPrivate::checkEntryNames() const
{
    for (auto it = entries->cbegin(); it != entries->cend(); ++it) {
        if (!isSafeEntryName(it.key())) {
            qDebug() << QStringLiteral("Refusing the archive: the entry %1 leaves the target folder").arg(it.key());
            return UnZip::UnsafeEntryName;
        }
    }
    return UnZip::Ok;
}

int UnzipPrivate::checkEntryRanges() const
{
    // Entries whose local headers and data share bytes expand the same
    // compressed data many times over (a known way to build ZIP bombs);
    // well-formed archives never do that.
    struct Range { quint64 start, end; };
    std::vector<Range> ranges;
    for (auto it = entries->cbegin(); it != entries->cend(); ++it) {
        const quint64 start = it.value().headerOffset;
        // The extra field and a descriptor are not counted, so end is the least the entry takes
        // up. A header at 0 with a 5-letter name and 100 data bytes ends at 135, and a next entry
        // at 120 is refused. The last entry is measured against the directory's start.
        ranges.push_back({ start, start + kLocalHeaderSize + quint64(it.key().size()) + it.value().compressedSize });
    }
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
    for (size_t i = 0; i < ranges.size(); ++i) {
        const quint64 limit = i + 1 < ranges.size() ? ranges[i + 1].start : quint64(directoryOffset);
        if (ranges[i].end > limit) {
            qDebug() << "Refusing the archive: entries overlap";
            return UnZip::HeaderConsistencyError;
        }
    }
    return UnZip::Ok;
}

int UnzipPrivate::checkTotalSize(const QString& folder, int options,
                                 const std::function<bool(const QString&)>& wanted) const
{
    // Each file costs its size rounded up to whole blocks, a folder a block.
    constexpr quint64 kBlock = 4096;
    quint64 total = 0;
    quint64 onDisk = 0;
    for (auto it = entries->cbegin(); it != entries->cend(); ++it) {
        if (wanted && !wanted(it.key()))
            continue;
        if (!it.key().endsWith(QLatin1Char('/')))
            total += it.value().size;
        // One block is added per entry on top of the rounded data: 5000 bytes need 2 blocks plus
        // 1, or 12288 bytes, and a folder of size 0 needs 4096. The sums are 64-bit because 32-bit
        // sizes could wrap when added up.
        onDisk += (quint64(it.value().size) + kBlock - 1) / kBlock * kBlock + kBlock;
    }
    // This bound holds for CheckOnly as well, since the data is inflated there too; free space
    // matters only when files are written.
    if (maxTotalBytes > 0 && total > quint64(maxTotalBytes)) {
        qDebug() << QStringLiteral("Refusing the archive: its entries add up to %1 bytes, more than %2")
                        .arg(total)
                        .arg(maxTotalBytes);
        return UnZip::TooLarge;
    }
    if (options & UnZip::CheckOnly)
        return UnZip::Ok;
    const qint64 available = freeSpace ? freeSpace(folder) : UnZip::freeSpaceOf(folder);
    if (available >= 0 && onDisk > quint64(available)) {
        qDebug() << QStringLiteral("Refusing the archive: it needs %1 bytes, %2 are free below %3")
                        .arg(onDisk)
                        .arg(available)
                        .arg(folder);
        return UnZip::NotEnoughSpace;
    }
    return UnZip::Ok;
}

int UnzipPrivate::extractFile(const QString& name, EntryRecord& entry, const QString& folder, int options)
{
    if (!isSafeEntryName(name))
        return UnZip::UnsafeEntryName;
    const bool checkOnly = options & UnZip::CheckOnly;
    const bool flatten = options & UnZip::FlattenFolders;
    if (name.endsWith(QLatin1Char('/'))) {
        if (checkOnly || flatten)
            return UnZip::Ok;
        const QString path = folder + QLatin1Char('/') + QDir::cleanPath(name);
        if (!QDir().mkpath(path)) {
            qDebug() << QStringLiteral("Unable to create directory: %1").arg(path);
            return UnZip::CreateDirFailed;
        }
        return UnZip::Ok;
    }
    // A null device runs decryption, inflation and the CRC check without writing.
    if (checkOnly)
        return extractData(name, entry, nullptr);

    QString targetFolder = folder;
    QString fileName = name;
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        fileName = name.mid(slash + 1);
        if (!flatten) {
            targetFolder = folder + QLatin1Char('/') + QDir::cleanPath(name.left(slash));
            if (!QDir().mkpath(targetFolder)) {
                qDebug() << QStringLiteral("Unable to create directory: %1").arg(targetFolder);
                return UnZip::CreateDirFailed;
            }
        }
    }
    if (!(options & UnZip::NoTargetFolderCreation) && !QDir().mkpath(targetFolder)) {
        qDebug() << QStringLiteral("Unable to create output directory %1").arg(targetFolder);
        return UnZip::CreateDirFailed;
    }

    // Saved whole or not at all (platform/AtomicSaveDevice.h): a process
    // that has the old file open or mapped keeps reading the old bytes, a
    // failed entry leaves whatever was there, and a link at the name is
    // replaced, never written through.
    const QString path = targetFolder + QLatin1Char('/') + fileName;
    AtomicSaveDevice file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << QStringLiteral("Unable to open %1 for writing: %2").arg(path, file.errorString());
        return UnZip::OpenFailed;
    }
    int result = extractData(name, entry, &file);
    // Skip comes through here as well, so an entry that cannot be decrypted leaves the old file in
    // place.
    if (result != UnZip::Ok) {
        file.cancelWriting();
        qDebug() << QStringLiteral("Unable to extract %1; the file was left as it was").arg(path);
        return result;
    }
    if (!file.commit()) {
        qDebug() << QStringLiteral("Unable to write %1: %2").arg(path, file.errorString());
        return UnZip::WriteFailed;
    }
    const int date = entry.dosDate[0] | (entry.dosDate[1] << 8);
    const int time = entry.dosTime[0] | (entry.dosTime[1] << 8);
    const QDateTime modified(QDate(1980 + ((date >> 9) & 0x7F), (date >> 5) & 0x0F, date & 0x1F),
                             QTime((time >> 11) & 0x1F, (time >> 5) & 0x3F, 2 * (time & 0x1F)), Qt::LocalTime);
    // Done after commit(), when the new file has its name. A failure is only logged, as the
    // contents are complete.
    if (!setFileModificationTime(path, modified))
        qDebug() << QStringLiteral("Unable to set last modified time on file: %1").arg(path);
    return UnZip::Ok;
}

int UnzipPrivate::extractAll(const QString& folder, int options, const std::function<bool(const QString&)>& wanted)
{
    if (!device)
        return UnZip::NoOpenArchive;
    if (!entries || entries->isEmpty())
        return UnZip::Ok;
    // The checks run before the first file is written, so an archive they refuse leaves the target
    // folder untouched.
    if (const int result = checkEntryNames())
        return result;
    if (const int result = checkEntryRanges())
        return result;
    const QString target = QDir(folder).absolutePath();
    if (const int result = checkTotalSize(target, options, wanted))
        return result;
    int result = UnZip::Ok;
    // begin() and not cbegin(), because dataOffset and headerChecked are stored in the record
    // during extraction.
    for (auto it = entries->begin(); it != entries->end(); ++it) {
        if (wanted && !wanted(it.key()))
            continue;
        result = extractFile(it.key(), it.value(), target, options);
        if (result == UnZip::Corrupted)
            qDebug() << "Corrupted entry" << it.key();
        // Skip lets the loop go on, and the next entry overwrites result; the caller sees Skip
        // only when the last entry taken was skipped.
        if (result != UnZip::Ok && result != UnZip::Skip)
            break;
    }
    return result;
}

// Clears what belongs to the archive. Password, limits and the free-space query are left as they
// are and hold for the next archive. device may be ownFile itself, so it is dropped before that is
// deleted.
void UnzipPrivate::reset()
{
    delete entries;
    entries = nullptr;
    device = nullptr;
    delete ownFile;
    ownFile = nullptr;
    directoryOffset = 0;
    endRecordOffset = 0;
    entryCount = 0;
    skippedCount = 0;
    comment.clear();
}

void UnzipPrivate::closeArchive()
{
    // ownFile is deleted by reset(), which ends its connections; another device lives on and must
    // stop signalling this object.
    if (device && device != ownFile)
        disconnect(device, nullptr, this, nullptr);
    reset();
}

// Calls reset() rather than closeArchive(), which would use the dying device once more.
void UnzipPrivate::deviceDestroyed(QObject*)
{
    qDebug() << "Unexpected device destruction detected.";
    reset();
}
