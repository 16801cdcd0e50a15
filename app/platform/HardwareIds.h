#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Hardware facts for the machine identifier, read from sysfs: /sys, or in
// the build tree's program a tree the tests hand in (TestHooks::sysfsRoot).
namespace HardwareIds {

struct NetworkAdapter {
    QString name;
    int index = 0;           // the kernel's interface index: the listing order
    int arpType = 0;         // 1: Ethernet framing (wired and wireless)
    bool physical = false;   // backed by a device, not virtual (loopback, bridge, tunnel, ...)
    bool wireless = false;
    QByteArray address;      // the hardware address's bytes; empty when unreadable
};

QString sysfsRoot();

// The network adapters of <root>/class/net in the kernel's order.
QList<NetworkAdapter> networkAdapters(const QString& root);

// The serial number of the first physical, non-removable disk of
// <root>/block (by name), blanks trimmed; empty when it has none.
QString firstDiskSerial(const QString& root);

// The first line of a machine-id file; empty when unreadable.
QString machineIdFile(const QString& path = QStringLiteral("/etc/machine-id"));

}  // namespace HardwareIds
