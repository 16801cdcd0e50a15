/*
 * Writes and reads a request with QDataStream, a magic number first; both directions must keep the
 * same field order and stream version.
 */
#include "PacRequest.h"

#include <QDataStream>

namespace {

const quint32 kMagic = 0x5a504131;  // "ZPA1"

} // namespace

QByteArray PacRequest::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << kMagic << script << url << host << hasInterfaceAddresses << interfaceAddresses << hasNameTable
        << nameTable;
    return bytes;
}

bool PacRequest::fromBytes(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    quint32 magic = 0;
    in >> magic;
    if (magic != kMagic)
        return false;
    in >> script >> url >> host >> hasInterfaceAddresses >> interfaceAddresses >> hasNameTable >> nameTable;
    // Input cut short and bytes left after the last field are both refused, though fields may have
    // been overwritten by then.
    return in.status() == QDataStream::Ok && in.atEnd();
}
