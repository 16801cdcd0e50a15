/*
 * Decodes a PNG held in memory in two steps: its size is checked against the limit first, and only
 * then are the pixels read, scaled down when a shown size asks for it.
 */
#include "PngDecoder.h"

#include <QBuffer>
#include <QImageReader>

PngDecoder::PngDecoder(int maxSide, const QSize& shown)
    : m_maxSide(maxSide)
    , m_shown(shown)
{
}

QImage PngDecoder::read(const QByteArray& bytes)
{
    m_why.clear();
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    reader.setFormat("png");
    // The PNG reader takes the size from the header chunk alone.
    const QSize size = reader.size();
    if (!size.isValid()) {
        m_why = QStringLiteral("not a readable PNG: %1").arg(reader.errorString());
        return QImage();
    }
    if (size.width() > m_maxSide || size.height() > m_maxSide) {
        m_why = QStringLiteral("%1 x %2 pixels, more than %3 a side").arg(size.width()).arg(size.height()).arg(m_maxSide);
        return QImage();
    }
    // Each side is capped on its own, without keeping the proportions: 400 x 100 pixels with a
    // shown size of 200 x 200 are read as 200 x 100.
    if (m_shown.isValid() && (size.width() > m_shown.width() || size.height() > m_shown.height()))
        reader.setScaledSize(QSize(qMin(size.width(), m_shown.width()), qMin(size.height(), m_shown.height())));
    const QImage image = reader.read();
    if (image.isNull())
        m_why = QStringLiteral("not a readable PNG: %1").arg(reader.errorString());
    return image;
}
