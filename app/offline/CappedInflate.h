#pragma once

class QByteArray;

// Expands data in the form of qCompress (a 4-byte big-endian length, then a
// zlib stream) without ever holding more than `maxSize` bytes: a claimed or
// actual size above it, a damaged stream or a length that does not match
// fails. Downloads are expanded with this rather than with qUncompress,
// which trusts the claimed length.
bool uncompressCapped(const QByteArray& data, int maxSize, QByteArray& out);
