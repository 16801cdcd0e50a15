/*
 * Inflates piece by piece into a local buffer and hands it to the caller only when zlib reports
 * the end of the stream. Each way out after the set-up calls inflateEnd(), which frees zlib's
 * state.
 */
#include "services/GzipDecoder.h"

#include <zlib.h>

namespace GzipDecoder {

bool decompress(const QByteArray& gzip, QByteArray& out, QString* error, qint64 maxBytes, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    z_stream stream{};
    // 15 window bits + 16: gzip wrapper only, checked by zlib.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return fail(QStringLiteral("zlib could not be set up"));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.constData()));
    stream.avail_in = static_cast<uInt>(gzip.size());

    const int chunk = 64 * 1024;
    QByteArray result;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // Reaching the cap before the stream has ended counts as too large.
        if (result.size() >= maxBytes) {
            inflateEnd(&stream);
            if (tooLarge)
                *tooLarge = true;
            return fail(QStringLiteral("inflated data larger than %1 bytes").arg(maxBytes));
        }
        // With a cap of 100000 bytes the first round offers 65536 and the second 34464, so the
        // result cannot pass the cap.
        const int room = static_cast<int>(qMin<qint64>(chunk, maxBytes - result.size()));
        const int before = result.size();
        result.resize(before + room);
        // Set anew each round, as resize() may have moved the buffer.
        stream.next_out = reinterpret_cast<Bytef*>(result.data() + before);
        stream.avail_out = static_cast<uInt>(room);
        status = inflate(&stream, Z_NO_FLUSH);
        // Cuts off the unused room: 65536 offered with 15536 left over adds 50000 bytes.
        result.resize(before + room - static_cast<int>(stream.avail_out));
        if (status == Z_STREAM_END)
            break;
        if (status != Z_OK) {
            const QString message = stream.msg ? QString::fromLatin1(stream.msg) : QStringLiteral("status %1").arg(status);
            inflateEnd(&stream);
            return fail(message);
        }
        // With the output full instead, zlib may still hold data, so the loop goes on.
        if (stream.avail_in == 0 && stream.avail_out != 0) {
            // All input used and the stream did not end: the data is cut short.
            inflateEnd(&stream);
            return fail(QStringLiteral("truncated gzip data"));
        }
    }
    inflateEnd(&stream);
    out = result;
    return true;
}

}  // namespace GzipDecoder
