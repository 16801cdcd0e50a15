#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

// Pictures made by the tests, good and hostile, as a server would send them.
namespace HostileImages {

QByteArray png(int width, int height, const QColor& color);
// A baseline JPEG, or a progressive one of libjpeg's usual ten scans.
QByteArray jpeg(int width, int height, const QColor& color, bool progressive = false);
// A progressive JPEG of `scans` scans: libjpeg's usual ones, with its last
// scan (a refinement of the luminance's AC coefficients) repeated before
// the end. Decoders take each repeat as a legal scan and make a pass over
// the whole picture for it.
QByteArray jpegOfScans(int width, int height, int scans);
// A PNG signature and header that claim the size, and nothing else.
QByteArray pngClaiming(quint32 width, quint32 height);
// Small files of each format whose header claims the size (a JPEG or a BMP
// of 16 x 16 pixels with its size fields changed; a GIF whose first frame
// claims it; a WebP of its extended header alone).
QByteArray jpegClaiming(quint16 width, quint16 height);
QByteArray gifClaiming(quint16 width, quint16 height);
QByteArray webpClaiming(quint32 width, quint32 height);
QByteArray bmpClaiming(qint32 width, qint32 height);
// An icon of one 16 x 16 entry that holds `picture` (a PNG or a BMP's
// information header and pixels).
QByteArray iconHolding(const QByteArray& picture);
// A small SVG, gzipped, whose text is padded with `spaces` blanks.
QByteArray svgzPaddedWith(int spaces);
// A small SVG that draws the picture at the absolute local path.
QByteArray svgDrawing(const QString& localPath);
QByteArray bmp(int width, int height, const QColor& color);
// An SVG of groups of `fanOut` uses of the group below, `levels` high:
// fanOut^levels copies of a rectangle in a few KB.
QByteArray svgFanOut(int levels, int fanOut);
// The number of start-of-scan markers of a JPEG, read the long way.
int scanCount(const QByteArray& jpeg);

}  // namespace HostileImages
