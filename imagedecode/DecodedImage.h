#pragma once

#include <QByteArray>
#include <QImage>

// What the image program writes on its standard output: the ready line when
// it starts decoding, then, for an image it read, a head of 16 bytes (the
// tag "ZIMG", then width, height and 1 when the image has an alpha channel,
// each a little-endian 32-bit number) and the pixels row after row, four
// bytes each as QImage::Format_ARGB32 (alpha) or Format_RGB32 keeps them.
// An image it refuses gets no head, and one line on standard error says why.
class DecodedImage
{
public:
    static const QByteArray ReadyLine;
    static constexpr int HeadBytes = 16;

    static QByteArray head(const QImage& image);
    // The pixel bytes that follow a head, or -1 when the head is not one
    // or names more than maxSide pixels a side.
    static qint64 pixelBytes(const QByteArray& head, int maxSide);
    // The image of an answer without its ready line: a head and exactly its
    // pixels. A null image for anything else.
    static QImage fromBytes(const QByteArray& answer, int maxSide);
};
