/*
 * Builds small picture files in memory: Qt encodes the plain PNG and BMP, libjpeg the JPEG, and
 * the rest is put together field by field. The claiming functions write the size asked for into a
 * header over very little picture data, so a decoder that believes it would set aside far more
 * memory than the file is long. Others grow the work instead, by repeated scans, padding that
 * compresses away or nested references. Sizes are not checked, so that impossible ones can be made
 * as well.
 */
#include "HostileImages.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "GzipEncoding.h"

namespace HostileImages {

namespace {

// The result of save() is not looked at: if Qt has no writer for the format, the array comes back
// empty.
QByteArray saved(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Start and end of each scan (its SOS marker up to the next marker that is
// not a restart marker or a stuffed byte).
struct Scan {
    int begin;
    int end;
};

// Walks from marker to marker by the length each segment states. Bytes that do not begin a marker,
// or too few left for a marker and its length, end the walk, and the scans found so far are
// returned.
std::vector<Scan> scans(const QByteArray& jpeg)
{
    std::vector<Scan> found;
    const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const int size = jpeg.size();
    int at = 2;  // after SOI
    while (at + 4 <= size && bytes[at] == 0xFF) {
        const unsigned char marker = bytes[at + 1];
        // The end-of-image marker has no length field, so it must be caught before one is read.
        if (marker == 0xD9)
            break;
        const int length = (bytes[at + 2] << 8) | bytes[at + 3];
        // The length counts its own two bytes but not the two of the marker.
        int next = at + 2 + length;
        // The data after a scan's header has no stated length, so its end has to be searched for.
        // In FF 00 3A FF D9 the first FF is data and the second ends the scan.
        if (marker == 0xDA) {
            while (next + 1 < size
                   && !(bytes[next] == 0xFF && bytes[next + 1] != 0 && (bytes[next + 1] < 0xD0 || bytes[next + 1] > 0xD7)))
                ++next;
            found.push_back({ at, next });
        }
        at = next;
    }
    return found;
}

}  // namespace

QByteArray png(int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return saved(image, "PNG");
}

QByteArray bmp(int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return saved(image, "BMP");
}

// libjpeg wants this order: error handler, create, destination, picture format, defaults,
// settings, start, all rows, finish, destroy. The standard error handler ends the process on a
// fatal error, so there is no failure to return.
QByteArray jpeg(int width, int height, const QColor& color, bool progressive)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // Given a null pointer, libjpeg allocates the buffer itself and the caller has to free it. The
    // pointer and size are final after jpeg_finish_compress().
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the colour space set above and overwrite other settings, so quality
    // and progression come after them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    // libjpeg advances next_scanline as rows are written. It must reach the full height before the
    // finish call.
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            // A little texture, so that the AC coefficients are not all 0.
            const int shade = ((x / 8 + y / 8) % 2) * 24;
            // The bound matters for bright colours: 240 + 24 is 264, which would wrap to 8 in a
            // byte.
            row[size_t(x) * 3] = JSAMPLE(qBound(0, color.red() + shade, 255));
            row[size_t(x) * 3 + 1] = JSAMPLE(qBound(0, color.green() + shade, 255));
            row[size_t(x) * 3 + 2] = JSAMPLE(qBound(0, color.blue() + shade, 255));
        }
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied out first, because the buffer came from malloc() and is freed next.
    const QByteArray bytes(reinterpret_cast<const char*>(out), int(outSize));
    free(out);
    return bytes;
}

// Appends copies of the last scan until the total is reached: with 10 scans and a total of 100, 90
// copies. If the picture already has more scans than asked for, it is returned as it is.
QByteArray jpegOfScans(int width, int height, int scanTotal)
{
    const QByteArray plain = jpeg(width, height, QColor(90, 120, 200), true);
    const std::vector<Scan> found = scans(plain);
    if (found.empty() || int(found.size()) > scanTotal)
        return plain;
    const Scan last = found.back();
    // The copy begins at the scan's own marker, so tables written before it are not repeated; they
    // stay in force for the copies.
    const QByteArray repeat = plain.mid(last.begin, last.end - last.begin);
    QByteArray bytes = plain.left(last.end);
    bytes.reserve(bytes.size() + repeat.size() * (scanTotal - int(found.size())) + 2);
    for (int i = int(found.size()); i < scanTotal; ++i)
        bytes += repeat;
    // What follows the last scan, the end marker, goes after the copies.
    bytes += plain.mid(last.end);
    return bytes;
}

int scanCount(const QByteArray& jpeg)
{
    return int(scans(jpeg).size());
}

// The length covers the data alone, while the checksum covers type and data. An empty IEND thus
// has length 0 and a checksum of its four letters. The type must be four bytes long.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    char field[4];
    qToBigEndian(quint32(data.size()), field);
    QByteArray chunk(field, 4);
    const QByteArray body = type + data;
    chunk += body;
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), field);
    chunk.append(field, 4);
    return chunk;
}

QByteArray pngClaiming(quint32 width, quint32 height)
{
    char field[4];
    QByteArray header;
    qToBigEndian(width, field);
    header.append(field, 4);
    qToBigEndian(height, field);
    header.append(field, 4);
    // The length is passed because the string holds zero bytes, which would otherwise end it
    // early.
    header.append("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
    // One row's worth of pixel data, far from the size claimed.
    const QByteArray row(1 + 4 * 16, '\0');
    // qCompress() puts a four-byte length before the zlib stream; PNG wants the stream alone,
    // hence mid(4).
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", qCompress(row).mid(4))
           + pngChunk("IEND", QByteArray());
}

QByteArray jpegClaiming(quint16 width, quint16 height)
{
    QByteArray bytes = jpeg(16, 16, Qt::darkGreen);
    // The frame header: marker, length, precision, then height and width.
    char fields[4];
    qToBigEndian(height, fields);
    qToBigEndian(width, fields + 2);
    // The size lies 5 bytes after the start of the marker: marker 2, length 2, precision 1. The
    // search needs a baseline JPEG, since a progressive one has another frame marker.
    return bytes.replace(bytes.indexOf("\xFF\xC0") + 5, 4, QByteArray(fields, 4));
}

QByteArray gifClaiming(quint16 width, quint16 height)
{
    QByteArray bytes("GIF89a");
    char field[2];
    const auto le16 = [&](quint16 value) {
        qToLittleEndian(value, field);
        bytes.append(field, 2);
    };
    // The screen stays 16 x 16 whatever is asked for; the claim goes into the frame further down.
    // The screen part ends after 13 bytes.
    le16(16);
    le16(16);
    bytes.append("\x00\x00\x00", 3);  // no colour table
    bytes.append('\x2C');
    le16(0);
    le16(0);
    le16(width);
    le16(height);
    bytes.append('\x00');
    bytes.append("\x02\x02\x4C\x01\x00\x3B", 6);
    return bytes;
}

QByteArray webpClaiming(quint32 width, quint32 height)
{
    QByteArray chunk(10, '\0');
    for (int i = 0; i < 3; ++i) {
        // The format stores each side less one in 24 bits, low byte first: 16384 becomes 16383, or
        // FF 3F 00. A side of 0 would wrap to the largest value.
        chunk[4 + i] = char(((width - 1) >> (8 * i)) & 0xFF);
        chunk[7 + i] = char(((height - 1) >> (8 * i)) & 0xFF);
    }
    char size[4];
    // The outer size counts what follows it: 4 for the WEBP tag, 8 for the chunk's tag and size,
    // and 10 for the chunk, 22 in all.
    qToLittleEndian(quint32(4 + 8 + chunk.size()), size);
    QByteArray bytes = QByteArray("RIFF") + QByteArray(size, 4) + "WEBPVP8X";
    qToLittleEndian(quint32(chunk.size()), size);
    return bytes + QByteArray(size, 4) + chunk;
}

QByteArray bmpClaiming(qint32 width, qint32 height)
{
    char fields[8];
    qToLittleEndian(width, fields);
    qToLittleEndian(height, fields + 4);
    // Width and height begin at byte 18, after the file header of 14 bytes and the 4-byte size of
    // the next header. They are signed: a negative height means rows stored top down.
    return bmp(16, 16, Qt::darkGreen).replace(18, 8, QByteArray(fields, 8));
}

QByteArray iconHolding(const QByteArray& picture)
{
    QByteArray bytes("\x00\x00\x01\x00\x01\x00", 6);
    QByteArray entry("\x10\x10\x00\x00\x01\x00\x20\x00", 8);
    char field[4];
    qToLittleEndian(quint32(picture.size()), field);
    entry.append(field, 4);
    // The picture begins right after the directory header (6 bytes) and the single entry (16), at
    // byte 22.
    qToLittleEndian(quint32(6 + 16), field);
    entry.append(field, 4);
    return bytes + entry + picture;
}

QByteArray svgzPaddedWith(int spaces)
{
    QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"50\">");
    // Blanks between elements draw nothing and compress to almost nothing, so a short file unfolds
    // to a long text.
    svg += QByteArray(spaces, ' ');
    svg += "<rect width=\"40\" height=\"50\" fill=\"#336699\"/></svg>";
    return GzipEncoding::compress(svg);
}

QByteArray svgDrawing(const QString& localPath)
{
    // The path is escaped because an ampersand or a quote in it would break the attribute.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"40\" height=\"50\"><image x=\"0\" y=\"0\" width=\"40\" height=\"50\" "
                          "xlink:href=\"%1\"/></svg>")
        .arg(localPath.toHtmlEscaped())
        .toUtf8();
}

// Each group refers to the one just below it, so there is no cycle to detect. With 3 levels and a
// fan-out of 10, 30 references inside the groups draw 1,000 rectangles.
QByteArray svgFanOut(int levels, int fanOut)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                     "width=\"120\" height=\"90\"><defs><g id=\"l0\"><rect width=\"120\" height=\"90\"/></g>";
    for (int level = 1; level <= levels; ++level) {
        svg += "<g id=\"l" + QByteArray::number(level) + "\">";
        for (int i = 0; i < fanOut; ++i)
            svg += "<use xlink:href=\"#l" + QByteArray::number(level - 1) + "\"/>";
        svg += "</g>";
    }
    // Groups inside defs are not drawn by themselves; this last reference to the top one sets off
    // the whole tree.
    return svg + "</defs><use xlink:href=\"#l" + QByteArray::number(levels) + "\"/></svg>";
}

}  // namespace HostileImages
