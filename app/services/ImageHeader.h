#pragma once

#include <QByteArray>
#include <QtGlobal>

// The size a picture claims, read from the first bytes of its file before
// anything decodes it: PNG, JPEG, GIF, WebP, BMP, ICO and CUR, the formats
// the web engine decodes, each known by its signature whatever its
// address or content type say. Reading never decodes a pixel and never
// looks past the bytes given.
class ImageHeader
{
public:
    enum Status {
        NotImage,  // no signature of these formats
        NeedMore,  // a signature, but the size is further on
        Known,     // width and height are read
        Malformed  // a signature, and a header no decoder would take
    };

    static ImageHeader read(const QByteArray& head);

    Status status = NotImage;
    const char* format = "";
    // The largest picture the file holds (GIF: its screen with the first
    // frame; ICO: each picture counted, their pixels summed in pixels()).
    quint32 width = 0;
    quint32 height = 0;
    // Pixels the file may decode to; 64 bits, so no claim overflows.
    quint64 pixels = 0;
};
