#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// What the PAC program is handed on its standard input: the script, the
// query, and for tests the addresses its functions answer from instead of
// the machine's.
class PacRequest
{
public:
    QString script;
    QString url;
    QString host;
    // Used by myIpAddress instead of the machine's interfaces when set.
    bool hasInterfaceAddresses = false;
    QStringList interfaceAddresses;
    // Used by dnsResolve instead of the resolver when set; a name not in
    // the table has no address.
    bool hasNameTable = false;
    QHash<QString, QStringList> nameTable;

    QByteArray toBytes() const;
    // False when the bytes are no whole request.
    bool fromBytes(const QByteArray& bytes);
};
