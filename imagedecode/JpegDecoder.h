#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Reads one JPEG with libjpeg-turbo. Its size is checked from the header
// before anything is decoded; a progressive picture is stopped as soon as
// it starts one scan more than allowed (each scan costs a pass over the
// whole picture, so thousands of them take minutes), and libjpeg's own
// buffers are held to the memory limit.
class JpegDecoder
{
public:
    JpegDecoder(int maxSide, int maxScans, qint64 memoryBytes);

    // A null image when the bytes are no JPEG or break a limit; why() then
    // says what happened.
    QImage read(const QByteArray& bytes);
    QString why() const { return m_why; }

private:
    const int m_maxSide;
    const int m_maxScans;
    const qint64 m_memoryBytes;
    QString m_why;
};
