/*
 * Reads the machine's network adapters, first disk serial and machine id from small text files
 * under a given root folder. Each attribute goes through readAttribute, which gives empty bytes
 * when the file can't be opened, so a missing attribute ends as 0, an empty address or an empty
 * serial instead of an error. Callers take the root from sysfsRoot and pass it on to the two
 * listing functions; nothing is cached between calls.
 */
#include "platform/HardwareIds.h"

#include "platform/TestHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace HardwareIds {

namespace {

// Small sysfs attributes only; anything longer is not what we look for.
constexpr qint64 kMaxAttributeBytes = 4096;

QByteArray readAttribute(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(kMaxAttributeBytes);
}

// "00:1a:2b:3c:4e:5f" -> its bytes; empty when it is not such a text.
QByteArray parseAddress(const QByteArray& text)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QByteArray();
    QByteArray bytes;
    // For "00:1a:2b" the parts "00", "1a", "2b" become the bytes 0, 26, 43. One bad part voids the
    // whole address, so a caller never gets a shortened one.
    for (const QByteArray& part : trimmed.split(':')) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        if (!ok || part.size() != 2)
            return QByteArray();
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

}  // namespace

QString sysfsRoot()
{
    const QString root = TestHooks::sysfsRoot();
    return root.isEmpty() ? QStringLiteral("/sys") : root;
}

QList<NetworkAdapter> networkAdapters(const QString& root)
{
    QList<NetworkAdapter> adapters;
    const QDir net(root + QStringLiteral("/class/net"));
    for (const QString& name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const QString folder = net.filePath(name);
        NetworkAdapter adapter;
        adapter.name = name;
        adapter.index = readAttribute(folder + QStringLiteral("/ifindex")).trimmed().toInt();
        adapter.arpType = readAttribute(folder + QStringLiteral("/type")).trimmed().toInt();
        // Virtual interfaces have no device behind them.
        adapter.physical = QFileInfo::exists(folder + QStringLiteral("/device"));
        adapter.wireless = QFileInfo::exists(folder + QStringLiteral("/wireless"))
                           || QFileInfo::exists(folder + QStringLiteral("/phy80211"));
        adapter.address = parseAddress(readAttribute(folder + QStringLiteral("/address")));
        adapters.append(adapter);
    }
    // The listing comes sorted by name, and the stable sort keeps that order among equal indexes,
    // such as several adapters whose ifindex could not be read and is 0.
    std::stable_sort(adapters.begin(), adapters.end(),
                     [](const NetworkAdapter& a, const NetworkAdapter& b) { return a.index < b.index; });
    return adapters;
}

QString firstDiskSerial(const QString& root)
{
    const QDir block(root + QStringLiteral("/block"));
    for (const QString& name : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const QString folder = block.filePath(name);
        if (!QFileInfo::exists(folder + QStringLiteral("/device"))
            || readAttribute(folder + QStringLiteral("/removable")).trimmed() == "1")
            continue;
        // The first disk decides, whether or not it tells its serial.
        QByteArray serial = readAttribute(folder + QStringLiteral("/device/serial"));
        if (serial.trimmed().isEmpty())
            serial = readAttribute(folder + QStringLiteral("/serial"));
        // Tried last, since this attribute is binary and needs its header cut off.
        if (serial.trimmed().isEmpty()) {
            // SCSI inquiry page 0x80: a 4-byte header, then the serial.
            const QByteArray page = readAttribute(folder + QStringLiteral("/device/vpd_pg80"));
            // Byte 3 of the header is the serial's length: a value of 8 takes bytes 4 to 11. The
            // unsigned cast matters because a length above 127 would otherwise turn negative, and
            // mid would then take the whole rest.
            if (page.size() > 4)
                serial = page.mid(4, static_cast<unsigned char>(page.at(3)));
        }
        return QString::fromLatin1(serial).trimmed();
    }
    return QString();
}

QString machineIdFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readLine(256)).trimmed();
}

}  // namespace HardwareIds
