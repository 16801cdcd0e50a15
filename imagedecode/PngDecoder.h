#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Reads one PNG with Qt's own PNG reader and no other: the format is fixed
// before reading and never taken from the content. The size is read from
// the header before the pixels are.
class PngDecoder
{
public:
    explicit PngDecoder(int maxSide);

    // A null image when the bytes are no PNG or break the size limit; why()
    // then says what happened.
    QImage read(const QByteArray& bytes);
    QString why() const { return m_why; }

private:
    const int m_maxSide;
    QString m_why;
};
