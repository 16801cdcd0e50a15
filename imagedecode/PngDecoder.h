#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Reads one PNG with Qt's own PNG reader and no other: the format is fixed
// before reading and never taken from the content. The size is read from
// the header before the pixels are.
class PngDecoder
{
public:
    // A valid `shown` size: the picture is read scaled down to at most that
    // on each side (Qt's PNG reader scales row by row as it reads).
    explicit PngDecoder(int maxSide, const QSize& shown = QSize());

    // A null image when the bytes are no PNG or break the size limit; why()
    // then says what happened.
    QImage read(const QByteArray& bytes);
    QString why() const { return m_why; }

private:
    const int m_maxSide;
    const QSize m_shown;
    QString m_why;
};
