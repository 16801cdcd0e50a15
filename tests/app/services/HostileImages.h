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
// A small SVG, gzipped, whose text is padded with `spaces` blanks.
QByteArray svgzPaddedWith(int spaces);
// A small SVG that draws the picture at the absolute local path.
QByteArray svgDrawing(const QString& localPath);
QByteArray bmp(int width, int height, const QColor& color);
// The number of start-of-scan markers of a JPEG, read the long way.
int scanCount(const QByteArray& jpeg);

}  // namespace HostileImages
