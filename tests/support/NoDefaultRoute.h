#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

// A routing table with a local route and no default route, for the program
// to read in place of the machine's (ZELTO_ROUTE_TABLE): a machine that is
// not connected.
class NoDefaultRoute
{
public:
    NoDefaultRoute()
    {
        QFile table(m_dir.filePath("route"));
        m_valid = m_dir.isValid() && table.open(QIODevice::WriteOnly)
                  && table.write("Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                                 "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n")
                         > 0;
    }

    bool isValid() const { return m_valid; }
    // The table's path, as the variable takes it.
    QByteArray path() const { return QFile::encodeName(m_dir.filePath("route")); }

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
