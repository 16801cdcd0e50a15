#pragma once

#include <QByteArray>

// gzip bodies as a server writes them, and the broken variants tests ask for.
namespace GzipEncoding {

QByteArray compress(const QByteArray& data);
// Bytes of the deflate data flipped: the stream no longer inflates, or
// inflates to wrong bytes that the CRC refuses.
QByteArray corrupt(const QByteArray& gzip);
// The stream cut half way.
QByteArray truncate(const QByteArray& gzip);
// `size` zero bytes compressed, made a piece at a time (and kept for the
// next call of the same size): a small body that inflates to a huge one.
QByteArray bomb(qint64 size);
// The size field of the trailer replaced by `size`.
QByteArray withClaimedSize(const QByteArray& gzip, quint32 size);

}  // namespace GzipEncoding
