#pragma once

#include <QByteArray>
#include <QString>

// Inflates a gzip body with zlib's own gzip reader, so that the header, the
// CRC-32 and the length in the trailer are all checked. The size the
// trailer announces is never used to size anything: output grows in chunks
// and stops at `maxBytes`.
namespace GzipDecoder {

constexpr qint64 DefaultMaxBytes = 64 * 1024 * 1024;

// False, with the reason in `error` and `out` unchanged, when the data is
// not one complete, intact gzip stream or inflates beyond `maxBytes`; the
// latter also sets `tooLarge`.
bool decompress(const QByteArray& gzip, QByteArray& out, QString* error = nullptr,
                qint64 maxBytes = DefaultMaxBytes, bool* tooLarge = nullptr);

}  // namespace GzipDecoder
