#pragma once

#include <QString>

// The machine identifier: a text that stays the same for one computer
// across runs and installations. The web-service client sends it when it
// asks for an installation ID; analytics derives its device field from it.
class MachineId
{
public:
    MachineId();
    QString id() const { return m_id; }

private:
    QString m_id;
};

// macAddress(), else diskSerialNumber(), else the system's machine-id.
QString machineIdentifier();
// The hardware address of the first physical Ethernet or wireless adapter
// as "00-1A-2B-3C-4E-5F"; kept for the rest of the run once found.
QString macAddress();
// The serial number of the first disk; empty when it has none.
QString diskSerialNumber();

namespace MachineIdSources {

// The same over a given sysfs tree and machine-id file, without the cache.
QString macAddressFrom(const QString& sysfsRoot);
QString diskSerialNumberFrom(const QString& sysfsRoot);
QString machineIdentifierFrom(const QString& sysfsRoot, const QString& machineIdPath);

}  // namespace MachineIdSources
