/*
 * Identifies a picture format by its leading bytes and hands the same bytes to that format's
 * reader, which digs out width and height. Each reader checks that enough bytes are there before
 * it takes a field, and answers through the two small builders near the top, so that status, size
 * and pixel count agree. Nothing is kept between calls: after NeedMore the caller passes a longer
 * head and reading begins again at byte 0. ICO and CUR share a reader, which in turn uses the PNG
 * and BMP ones for the pictures inside.
 */
#include "services/ImageHeader.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Little- and big-endian fields; callers check the length first.
quint32 le16(const QByteArray& b, int at)
{
    // The cast to quint8 matters where char is signed: a byte of 0xFF would otherwise widen to
    // 0xFFFFFFFF and swamp the other byte. Bytes 34 12 give 0x1234.
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8;
}
quint32 le24(const QByteArray& b, int at)
{
    return le16(b, at) | quint32(quint8(b[at + 2])) << 16;
}
quint32 le32(const QByteArray& b, int at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}
quint32 be16(const QByteArray& b, int at)
{
    return quint32(quint8(b[at])) << 8 | quint32(quint8(b[at + 1]));
}
quint32 be32(const QByteArray& b, int at)
{
    return be16(b, at) << 16 | be16(b, at + 2);
}

ImageHeader withStatus(const char* format, ImageHeader::Status status)
{
    ImageHeader header;
    header.format = format;
    header.status = status;
    return header;
}

ImageHeader sized(const char* format, quint32 width, quint32 height)
{
    // A side of zero makes the header Malformed, though the sides read are still filled in.
    ImageHeader header = withStatus(format, width && height ? ImageHeader::Known : ImageHeader::Malformed);
    header.width = width;
    header.height = height;
    // Widened before the multiplication: 65536 x 65536 would come out as 0 in 32 bits.
    header.pixels = quint64(width) * height;
    return header;
}

// A BMP height is negative for a picture stored top down.
quint32 magnitude(quint32 value)
{
    const qint32 signedValue = qint32(value);
    // Negated in 64 bits, because the lowest qint32 has no positive counterpart: 0x80000000 gives
    // 2147483648, and 0xFFFFFF9C (-100) gives 100.
    return signedValue < 0 ? quint32(-qint64(signedValue)) : value;
}

ImageHeader readPng(const QByteArray& b)
{
    // 8 bytes of signature, 4 of chunk length, 4 of chunk type, then width and height of 4 bytes
    // each.
    if (b.size() < 24)
        return withStatus("PNG", ImageHeader::NeedMore);
    if (b.mid(12, 4) != "IHDR")
        return withStatus("PNG", ImageHeader::Malformed);
    return sized("PNG", be32(b, 16), be32(b, 20));
}

bool isFrameMarker(quint8 marker)
{
    // SOF0-SOF15, except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

ImageHeader readJpeg(const QByteArray& b)
{
    // Past the two bytes of the start marker. At the top of each round `at` is where a marker's
    // 0xFF has to be.
    int at = 2;
    for (;;) {
        if (at + 2 > b.size())
            return withStatus("JPEG", ImageHeader::NeedMore);
        if (quint8(b[at]) != 0xFF)
            return withStatus("JPEG", ImageHeader::Malformed);
        const quint8 marker = quint8(b[at + 1]);
        // Moves one byte, not two, since the second 0xFF may itself begin the marker: FF FF C0 is
        // a frame marker after one fill byte.
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        // The frame comes before any scan, and the image ends after it.
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            return withStatus("JPEG", ImageHeader::Malformed);
        if (at + 4 > b.size())
            return withStatus("JPEG", ImageHeader::NeedMore);
        // The length counts its own two bytes but not the marker, so less than 2 is impossible.
        const int length = int(be16(b, at + 2));
        if (length < 2)
            return withStatus("JPEG", ImageHeader::Malformed);
        if (isFrameMarker(marker)) {
            // The fields up to the width take 7 bytes: length 2, sample precision 1, height 2,
            // width 2.
            if (length < 7)
                return withStatus("JPEG", ImageHeader::Malformed);
            if (at + 9 > b.size())
                return withStatus("JPEG", ImageHeader::NeedMore);
            // JPEG stores the height before the width.
            return sized("JPEG", be16(b, at + 7), be16(b, at + 5));
        }
        // Moves at least 4 bytes, so the loop ends. A segment may reach beyond the bytes given;
        // the check at the top then answers NeedMore.
        at += 2 + length;
    }
}

// The screen, grown to the first frame as decoders grow it.
ImageHeader readGif(const QByteArray& b)
{
    if (b.size() < 13)
        return withStatus("GIF", ImageHeader::NeedMore);
    quint32 width = le16(b, 6);
    quint32 height = le16(b, 8);
    const quint8 flags = quint8(b[10]);
    qint64 at = 13;
    // The top bit announces a global colour table; the low three bits n give 2^(n+1) colours of 3
    // bytes. For n = 7 that is 3 << 8 = 768 bytes, and the first block is at 781.
    if (flags & 0x80)
        at += 3LL << ((flags & 7) + 1);
    for (;;) {
        if (at >= b.size())
            return withStatus("GIF", ImageHeader::NeedMore);
        const quint8 block = quint8(b[int(at)]);
        if (block == 0x3B)  // the end, with no frame
            return sized("GIF", width, height);
        if (block == 0x2C) {
            if (at + 10 > b.size())
                return withStatus("GIF", ImageHeader::NeedMore);
            const int d = int(at);
            // Offset plus size is the frame's far edge: on a screen 100 wide, a frame at 50 that
            // is 80 wide gives 130.
            width = std::max(width, le16(b, d + 1) + le16(b, d + 5));
            height = std::max(height, le16(b, d + 3) + le16(b, d + 7));
            return sized("GIF", width, height);
        }
        if (block != 0x21)
            return withStatus("GIF", ImageHeader::Malformed);
        // An extension: its label, then sub-blocks up to an empty one.
        at += 2;
        for (;;) {
            if (at >= b.size())
                return withStatus("GIF", ImageHeader::NeedMore);
            const quint8 length = quint8(b[int(at)]);
            // The length byte is stepped over with its data, the final zero included, so the outer
            // loop resumes at the next block's first byte.
            at += 1 + length;
            if (length == 0)
                break;
        }
    }
}

ImageHeader readWebp(const QByteArray& b)
{
    // 30 bytes reach the end of the last field read by the VP8 and VP8X branches below; VP8L needs
    // fewer.
    if (b.size() < 30)
        return withStatus("WebP", ImageHeader::NeedMore);
    const QByteArray chunk = b.mid(12, 4);
    if (chunk == "VP8 ") {
        if (quint8(b[23]) != 0x9D || quint8(b[24]) != 0x01 || quint8(b[25]) != 0x2A)
            return withStatus("WebP", ImageHeader::Malformed);
        // The low 14 bits are the side; the top two hold a scaling hint.
        return sized("WebP", le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF);
    }
    if (chunk == "VP8L") {
        if (quint8(b[20]) != 0x2F)
            return withStatus("WebP", ImageHeader::Malformed);
        // Two 14-bit fields, each one less than the side: 0x95C31F holds 799 and 599, so 800 x
        // 600.
        const quint32 bits = le32(b, 21);
        return sized("WebP", (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (chunk == "VP8X")
        return sized("WebP", le24(b, 24) + 1, le24(b, 27) + 1);
    return withStatus("WebP", ImageHeader::Malformed);
}

// From the information header of a BMP, at `at` (after the file header in
// a BMP file; at the start of a picture in an icon).
ImageHeader readBmpInfo(const char* format, const QByteArray& b, int at, bool inIcon)
{
    if (at + 16 > b.size())
        return withStatus(format, ImageHeader::NeedMore);
    const quint32 size = le32(b, at);
    // The 12-byte header is the old form, with 16-bit sides.
    if (size == 12)
        return sized(format, le16(b, at + 4), le16(b, at + 6) / (inIcon ? 2 : 1));
    if (size < 16)
        return withStatus(format, ImageHeader::Malformed);
    // An icon's picture holds its mask below it: twice its height.
    const quint32 height = magnitude(le32(b, at + 8));
    // A stored icon height of 64 means 32 rows. The floor of 1 keeps a stored height of 1 from
    // halving to 0, which would be Malformed.
    return sized(format, magnitude(le32(b, at + 4)), inIcon ? std::max<quint32>(1, height / 2) : height);
}

// Every picture of the icon counts: the directory's claim and the
// picture's own header, the larger of the two.
ImageHeader readIcon(const QByteArray& b, const char* format)
{
    const int count = int(le16(b, 4));
    if (count == 0)
        return withStatus(format, ImageHeader::Malformed);
    // A 6-byte directory header, then 16 bytes an entry; a 16-bit count keeps the product well
    // inside an int.
    if (6 + 16 * count > b.size())
        return withStatus(format, ImageHeader::NeedMore);
    ImageHeader all = withStatus(format, ImageHeader::Known);
    for (int i = 0; i < count; ++i) {
        const int entry = 6 + 16 * i;
        // One byte cannot hold 256, so the directory writes it as 0.
        const quint32 listedWidth = quint8(b[entry]) ? quint8(b[entry]) : 256;
        const quint32 listedHeight = quint8(b[entry + 1]) ? quint8(b[entry + 1]) : 256;
        const quint32 offset = le32(b, entry + 12);
        // The unsigned comparison has to come first: it keeps the conversion to int and the
        // subtraction in range. The 24 bytes asked for satisfy both readers below, so what they
        // can still report is Malformed.
        if (offset > quint32(b.size()) || b.size() - int(offset) < 24)
            return withStatus(format, ImageHeader::NeedMore);
        const int at = int(offset);
        const ImageHeader own = b.mid(at, 8) == QByteArray("\x89PNG\r\n\x1A\n", 8)
                                    ? readPng(b.mid(at, 24))
                                    : readBmpInfo(format, b, at, true);
        if (own.status != ImageHeader::Known)
            return withStatus(format, own.status);
        const quint32 width = std::max(listedWidth, own.width);
        const quint32 height = std::max(listedHeight, own.height);
        // The widest and the tallest may be different pictures: 16 x 64 and 64 x 16 give 64 x 64
        // here, while pixels sums to 2048.
        all.width = std::max(all.width, width);
        all.height = std::max(all.height, height);
        all.pixels += quint64(width) * height;
    }
    return all;
}

}  // namespace

ImageHeader ImageHeader::read(const QByteArray& b)
{
    // The length is passed in because some signatures contain zero bytes, where a string
    // comparison would stop.
    const auto startsWith = [&b](const char* signature, int length) {
        return b.size() >= length && memcmp(b.constData(), signature, size_t(length)) == 0;
    };
    // Too short to tell: the longest signature below is 12 bytes.
    if (b.size() < 12) {
        static const struct {
            const char* bytes;
            int length;
        } prefixes[] = { { "\x89PNG\r\n\x1A\n", 8 }, { "\xFF\xD8\xFF", 3 }, { "GIF8", 4 },
                         { "RIFF", 4 },              { "BM", 2 },            { "\0\0\1\0", 4 },
                         { "\0\0\2\0", 4 } };
        for (const auto& prefix : prefixes) {
            // Compares as many bytes as both sides have, so "GI" still counts as a possible GIF.
            // Empty input matches nothing and ends as NotImage.
            const int length = std::min(b.size(), prefix.length);
            if (length > 0 && memcmp(b.constData(), prefix.bytes, size_t(length)) == 0)
                return withStatus("", NeedMore);
        }
        return ImageHeader();
    }
    if (startsWith("\x89PNG\r\n\x1A\n", 8))
        return readPng(b);
    if (startsWith("\xFF\xD8\xFF", 3))
        return readJpeg(b);
    if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6))
        return readGif(b);
    if (startsWith("RIFF", 4) && b.mid(8, 4) == "WEBP")
        return readWebp(b);
    // "BM" is short: only an information header of a known size makes it
    // a BMP, as for the engine's reader.
    if (startsWith("BM", 2)) {
        static const quint32 infoSizes[] = { 12, 16, 40, 52, 56, 64, 108, 124 };
        // The file header takes 14 bytes, and the 4 after it give the size of the information
        // header.
        if (b.size() < 18)
            return withStatus("BMP", NeedMore);
        // Answers NotImage rather than Malformed, as ordinary text may begin with "BM".
        if (std::find(std::begin(infoSizes), std::end(infoSizes), le32(b, 14)) == std::end(infoSizes))
            return ImageHeader();
        return readBmpInfo("BMP", b, 14, false);
    }
    if (startsWith("\0\0\1\0", 4))
        return readIcon(b, "ICO");
    if (startsWith("\0\0\2\0", 4))
        return readIcon(b, "CUR");
    return ImageHeader();
}
