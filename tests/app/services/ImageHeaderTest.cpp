// The size a picture claims is read from its header, for every format the
// web engine decodes, before anything decodes it.
#include <gtest/gtest.h>

#include <QColor>

#include "HostileImages.h"
#include "services/ImageHeader.h"

namespace {

// Width, height and pixels are compared for Known and Malformed rows; in the others the zeros are
// fillers.
struct Row {
    const char* name;
    QByteArray bytes;
    ImageHeader::Status status;
    quint32 width;
    quint32 height;
    quint64 pixels;
};

// Runs real, altered and cut pictures through ImageHeader::read(). NeedMore stands for a good
// start that is too short, Malformed for a recognised format with a header that cannot be right,
// and NotImage for anything else.
TEST(ImageHeader, ReadsTheClaimedSizeOfEachFormat)
{
    using namespace HostileImages;
    const QByteArray goodPng = png(30, 20, Qt::red);
    const QByteArray goodJpeg = jpeg(40, 30, Qt::blue);
    QByteArray pngNotHeader = goodPng;
    // The type of the first chunk is at byte 12, after the signature (8) and the chunk's length
    // (4).
    pngNotHeader.replace(12, 4, "tEXt");
    // A scan before any frame header.
    const QByteArray scanFirst("\xFF\xD8\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 12);
    // An icon stores a BMP without its file header, so those 14 bytes are cut off.
    QByteArray bmpInfo = bmp(9, 7, Qt::gray).mid(14);
    const quint64 huge = 20000ULL * 20000ULL;
    // Where a file states two sizes, the larger counts: a GIF frame of 16 x 8 on a 16 x 16 screen
    // gives 16 x 16, and an icon entry of 16 x 16 gives way to the 20000 x 20000 of the PNG
    // inside. A negative BMP height is read as its absolute value. The icon cut at 30 bytes has
    // its 22 bytes of directory and just the PNG's signature. Text that begins with BM must not
    // pass for a BMP.
    const Row rows[] = {
        { "PNG", goodPng, ImageHeader::Known, 30, 20, 600 },
        { "PNG claiming", pngClaiming(20000, 20000), ImageHeader::Known, 20000, 20000, huge },
        { "PNG cut in its header", goodPng.left(20), ImageHeader::NeedMore, 0, 0, 0 },
        { "PNG without its header chunk first", pngNotHeader, ImageHeader::Malformed, 0, 0, 0 },
        { "PNG claiming no width", pngClaiming(0, 5), ImageHeader::Malformed, 0, 5, 0 },
        { "JPEG", goodJpeg, ImageHeader::Known, 40, 30, 1200 },
        { "JPEG progressive", jpeg(40, 30, Qt::blue, true), ImageHeader::Known, 40, 30, 1200 },
        { "JPEG claiming", jpegClaiming(20000, 20000), ImageHeader::Known, 20000, 20000, huge },
        { "JPEG before its frame header", goodJpeg.left(goodJpeg.indexOf("\xFF\xC0") + 4), ImageHeader::NeedMore,
          0, 0, 0 },
        { "JPEG scan before its frame", scanFirst, ImageHeader::Malformed, 0, 0, 0 },
        { "GIF whose first frame claims", gifClaiming(20000, 20000), ImageHeader::Known, 20000, 20000, huge },
        { "GIF", gifClaiming(16, 8), ImageHeader::Known, 16, 16, 256 },
        { "GIF screen only", gifClaiming(16, 8).left(13), ImageHeader::NeedMore, 0, 0, 0 },
        { "WebP extended", webpClaiming(16384, 16384), ImageHeader::Known, 16384, 16384, 16384ULL * 16384 },
        { "WebP lossless", QByteArray("RIFF\x1a\0\0\0WEBPVP8L\x0d\0\0\0\x2f\x63\x40\x0c\0\0\0\0\0\0", 30),
          ImageHeader::Known, 100, 50, 5000 },
        { "WebP lossy",
          QByteArray("RIFF\x1a\0\0\0WEBPVP8 \x0d\0\0\0\0\0\0\x9d\x01\x2a\x40\x01\xf0\x00\0\0", 30),
          ImageHeader::Known, 320, 240, 76800 },
        { "RIFF that is not WebP", QByteArray("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20), ImageHeader::NotImage, 0, 0, 0 },
        { "BMP", bmp(9, 7, Qt::gray), ImageHeader::Known, 9, 7, 63 },
        { "BMP stored top down", bmpClaiming(20000, -20000), ImageHeader::Known, 20000, 20000, huge },
        { "text starting BM", QByteArray("BMW drivers are a quiet lot, mostly."), ImageHeader::NotImage, 0, 0, 0 },
        { "icon holding a PNG that claims more", iconHolding(pngClaiming(20000, 20000)), ImageHeader::Known, 20000,
          20000, huge },
        { "icon holding a BMP", iconHolding(bmpInfo), ImageHeader::Known, 16, 16, 256 },
        { "icon whose picture has not come", iconHolding(goodPng).left(30), ImageHeader::NeedMore, 0, 0, 0 },
        { "icon of no pictures", QByteArray("\0\0\1\0\0\0\0\0\0\0\0\0\0\0", 14), ImageHeader::Malformed, 0, 0, 0 },
        { "markup", QByteArray("<html><body>text</body></html>"), ImageHeader::NotImage, 0, 0, 0 },
        { "a signature's start", QByteArray("GIF"), ImageHeader::NeedMore, 0, 0, 0 },
        { "nothing", QByteArray(), ImageHeader::NotImage, 0, 0, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ImageHeader header = ImageHeader::read(row.bytes);
        EXPECT_EQ(header.status, row.status);
        // A malformed header still reports the sides it read: the PNG with no width gives 0 and 5,
        // and so 0 pixels.
        if (row.status == ImageHeader::Known || row.status == ImageHeader::Malformed) {
            EXPECT_EQ(header.width, row.width);
            EXPECT_EQ(header.height, row.height);
            EXPECT_EQ(header.pixels, row.pixels);
        }
        // Every prefix of a picture is read without looking past it.
        for (int length = 0; length < row.bytes.size() && length < 64; ++length)
            ImageHeader::read(row.bytes.left(length));
    }
}

} // namespace
