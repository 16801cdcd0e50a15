/*
 * Builds and reads the head that goes before an image's pixels on their way between two programs.
 * head() writes it; fromBytes() has pixelBytes() check it before it takes a field from it or makes
 * an image.
 */
#include "DecodedImage.h"

#include <QtEndian>

#include <cstring>

namespace {

const char kTag[4] = { 'Z', 'I', 'M', 'G' };

void putNumber(QByteArray& bytes, quint32 value)
{
    char field[4];
    qToLittleEndian(value, field);
    bytes.append(field, 4);
}

// There is no bounds check here: callers first make sure that the 16 bytes of the head are there.
quint32 numberAt(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

} // namespace

const QByteArray DecodedImage::ReadyLine = QByteArrayLiteral("ready\n");

QByteArray DecodedImage::head(const QImage& image)
{
    QByteArray bytes(kTag, 4);
    putNumber(bytes, quint32(image.width()));
    putNumber(bytes, quint32(image.height()));
    putNumber(bytes, image.hasAlphaChannel() ? 1u : 0u);
    return bytes;
}

qint64 DecodedImage::pixelBytes(const QByteArray& head, int maxSide)
{
    if (head.size() < HeadBytes || std::memcmp(head.constData(), kTag, 4) != 0)
        return -1;
    const quint32 width = numberAt(head, 4);
    const quint32 height = numberAt(head, 8);
    const quint32 alpha = numberAt(head, 12);
    if (width == 0 || height == 0 || width > quint32(maxSide) || height > quint32(maxSide) || alpha > 1)
        return -1;
    // Widened before multiplying: 40000 x 40000 pixels take 6,400,000,000 bytes, more than 32 bits
    // hold.
    return qint64(width) * height * 4;
}

QImage DecodedImage::fromBytes(const QByteArray& answer, int maxSide)
{
    const qint64 pixels = pixelBytes(answer, maxSide);
    // A 2 x 3 image has 24 pixel bytes, so its answer must be 40 bytes long, neither cut short nor
    // followed by more.
    if (pixels < 0 || answer.size() - HeadBytes != pixels)
        return QImage();
    const int width = int(numberAt(answer, 4));
    const int height = int(numberAt(answer, 8));
    QImage image(width, height, numberAt(answer, 12) ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    const char* row = answer.constData() + HeadBytes;
    for (int y = 0; y < height; ++y, row += width * 4)
        std::memcpy(image.scanLine(y), row, size_t(width) * 4);
    return image;
}
