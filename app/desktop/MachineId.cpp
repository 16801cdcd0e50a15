/*
 * Picks one text to identify the computer, trying the network adapter's address, then the disk
 * serial, then the machine-id file, and going on only while the result is empty. The functions
 * that take paths read from a given tree, the plain ones pass the system's, and a MachineId object
 * takes its text once, when constructed.
 */
#include "desktop/MachineId.h"

#include "platform/HardwareIds.h"

#include <QStringList>

namespace MachineIdSources {

QString macAddressFrom(const QString& sysfsRoot)
{
    QString text;
    for (const HardwareIds::NetworkAdapter& adapter : HardwareIds::networkAdapters(sysfsRoot)) {
        text.clear();
        if (!adapter.physical)
            continue;
        const bool ethernet = adapter.arpType == 1 && !adapter.wireless && !adapter.address.isEmpty();
        // The first wireless adapter ends the walk, with or without address.
        if (ethernet || adapter.wireless) {
            // An empty address joins to an empty text, which sends machineIdentifierFrom on to the
            // disk serial.
            QStringList bytes;
            for (const char byte : adapter.address)
                bytes.append(QStringLiteral("%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper());
            text = bytes.join(QLatin1Char('-'));
            break;
        }
    }
    return text;
}

QString diskSerialNumberFrom(const QString& sysfsRoot)
{
    const QString serial = HardwareIds::firstDiskSerial(sysfsRoot);
    // A serial counts when its first or twentieth character is a letter or digit.
    const bool usable = (!serial.isEmpty() && serial.at(0).isLetterOrNumber())
                        || (serial.size() > 19 && serial.at(19).isLetterOrNumber());
    // The serial is returned as read: nineteen blanks and a digit would pass by the twentieth
    // character and keep their blanks.
    return usable ? serial : QString();
}

QString machineIdentifierFrom(const QString& sysfsRoot, const QString& machineIdPath)
{
    QString id = macAddressFrom(sysfsRoot);
    if (id.isEmpty())
        id = diskSerialNumberFrom(sysfsRoot);
    if (id.isEmpty())
        id = HardwareIds::machineIdFile(machineIdPath);
    return id;
}

}  // namespace MachineIdSources

QString macAddress()
{
    // Only a found address is kept; an empty one is looked up again on the next call.
    static QString cached;
    if (cached.isEmpty())
        cached = MachineIdSources::macAddressFrom(HardwareIds::sysfsRoot());
    return cached;
}

QString diskSerialNumber()
{
    return MachineIdSources::diskSerialNumberFrom(HardwareIds::sysfsRoot());
}

QString machineIdentifier()
{
    QString id = macAddress();
    if (id.isEmpty())
        id = diskSerialNumber();
    if (id.isEmpty())
        id = HardwareIds::machineIdFile();
    return id;
}

MachineId::MachineId()
    : m_id(machineIdentifier())
{
}
