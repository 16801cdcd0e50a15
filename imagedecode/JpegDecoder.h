#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Reads one JPEG with libjpeg-turbo. Its size is checked from the header
// before anything is decoded; a progressive picture of more scans than
// allowed is refused from its markers before decoding starts (each scan
// costs a pass over the whole picture, so thousands of them take minutes),
// the decoder stops at one scan more too, and libjpeg's own buffers are
// held to the memory limit.
class JpegDecoder
{
public:
    // A valid `shown` size: the picture is decoded at the smallest of
    // libjpeg's scales (1/2, 1/4, 1/8) that still covers it.
    JpegDecoder(int maxSide, int maxScans, qint64 memoryBytes, const QSize& shown = QSize());

    // A null image when the bytes are no JPEG or break a limit; why() then
    // says what happened.
    QImage read(const QByteArray& bytes);
    QString why() const { return m_why; }

private:
    const int m_maxSide;
    const int m_maxScans;
    const qint64 m_memoryBytes;
    const QSize m_shown;
    QString m_why;
};
