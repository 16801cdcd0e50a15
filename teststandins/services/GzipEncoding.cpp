/*
 * Makes gzip streams with zlib and damages finished ones in chosen ways. Compression yields a null
 * array when zlib does not reach the end of the stream. The damaging functions work on a copy and
 * rely on the plain layout of a 10-byte header, deflate data and an 8-byte trailer.
 */
#include "GzipEncoding.h"

#include <QHash>
#include <QMutex>

#include <zlib.h>

namespace GzipEncoding {

QByteArray compress(const QByteArray& data)
{
    z_stream stream{};
    // 15 window bits + 16: a gzip header and trailer around the deflate data.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    // deflateBound gives the worst case, so the single Z_FINISH call below has room for the whole
    // stream.
    QByteArray out(static_cast<int>(deflateBound(&stream, static_cast<uLong>(data.size())) + 32), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.truncate(static_cast<int>(stream.total_out));
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

QByteArray bomb(qint64 size)
{
    static QMutex mutex;
    static QHash<qint64, QByteArray> made;
    // Held while compressing too, so a second caller for the same size waits and then gets the
    // kept bytes.
    QMutexLocker lock(&mutex);
    if (made.contains(size))
        return made.value(size);
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray out;
    QByteArray piece(256 * 1024, '\0');
    qint64 left = size;
    int status = Z_OK;
    do {
        // The same block of zeros is fed again and again: a size of 2.5 MiB goes in as 1, 1 and
        // 0.5 MiB, and only the last round passes Z_FINISH.
        const int now = static_cast<int>(qMin<qint64>(left, zeros.size()));
        left -= now;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = static_cast<uInt>(now);
        do {
            stream.next_out = reinterpret_cast<Bytef*>(piece.data());
            stream.avail_out = static_cast<uInt>(piece.size());
            status = deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            out.append(piece.constData(), piece.size() - static_cast<int>(stream.avail_out));
        } while (stream.avail_out == 0);
    } while (left > 0);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return QByteArray();
    made.insert(size, out);
    return out;
}

// Changes every seventh byte from offset 12 on; input of 20 bytes or fewer comes back unchanged.
QByteArray corrupt(const QByteArray& gzip)
{
    QByteArray out = gzip;
    // Past the 10-byte header, before the 8-byte trailer.
    for (int i = 12; i < out.size() - 8; i += 7)
        out[i] = static_cast<char>(out[i] ^ 0x5A);
    return out;
}

QByteArray truncate(const QByteArray& gzip)
{
    return gzip.left(gzip.size() / 2);
}

QByteArray withClaimedSize(const QByteArray& gzip, quint32 size)
{
    QByteArray out = gzip;
    if (out.size() < 18)
        return out;
    // The size field is the last four bytes, lowest byte first: 0x01020304 is written as 04 03 02
    // 01.
    const int at = out.size() - 4;
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return out;
}

}  // namespace GzipEncoding
