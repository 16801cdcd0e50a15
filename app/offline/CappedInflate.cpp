/*
 * Expands a length-prefixed zlib stream in a single pass into a buffer sized by the prefix, which
 * is checked against the cap before anything is allocated. The caller's array is emptied first and
 * assigned only once the stream has ended at exactly the claimed length, so a failure leaves it
 * empty.
 */
#include "offline/CappedInflate.h"

#include <QByteArray>
#include <QtEndian>

#include <cstring>

#include <zlib.h>

bool uncompressCapped(const QByteArray& data, int maxSize, QByteArray& out)
{
    out.clear();
    if (data.size() < 4 || maxSize < 0)
        return false;
    const quint32 claimed = qFromBigEndian<quint32>(data.constData());
    if (claimed > quint32(maxSize))
        return false;
    QByteArray result(int(claimed), Qt::Uninitialized);
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData() + 4));
    stream.avail_in = uInt(data.size() - 4);
    stream.next_out = reinterpret_cast<Bytef*>(result.data());
    stream.avail_out = uInt(claimed);
    int status = inflate(&stream, Z_FINISH);
    if ((status == Z_BUF_ERROR || status == Z_OK) && stream.avail_out == 0) {
        // The output is full: the stream must end here, with nothing more.
        unsigned char probe;
        // One spare byte separates two cases: a stream with only its trailer left ends without
        // touching it, while a longer one fills it and is refused.
        stream.next_out = &probe;
        stream.avail_out = 1;
        status = inflate(&stream, Z_FINISH);
        if (stream.avail_out == 0)
            status = Z_DATA_ERROR;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END || stream.total_out != claimed)
        return false;
    out = result;
    return true;
}
