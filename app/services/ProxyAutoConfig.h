#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "core/PacLimits.h"

class QHostAddress;

// Runs a PAC script and asks its FindProxyForURL which proxy to use. The
// script runs in the PAC program (zelto_pac, in the program folder), which
// offers the usual PAC functions (debug, myIpAddress, isInNet, shExpMatch,
// dnsResolve): its memory is limited there, and it is ended when it runs
// past the time limit or writes more than an answer. Meanwhile the calling
// thread's event loop keeps running.
class ProxyAutoConfig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString config READ getConfig WRITE setConfig)

public:
    explicit ProxyAutoConfig(int timeLimitMs = 1000);
    explicit ProxyAutoConfig(const PacLimits& limits);
    ~ProxyAutoConfig() override;

    // The script to run; one larger than the size limit is refused (and
    // answers "DIRECT").
    void setConfig(const QString& script);
    QString getConfig() const;

    // Whether the last run (of this script) was ended at the time limit.
    bool timedOut() const { return m_timedOut; }
    // Whether the last run ended without an answer otherwise: the program
    // crashed, ran out of memory, could not start or wrote no answer.
    bool failed() const { return m_failed; }

    // Addresses myIpAddress and dnsResolve answer from instead of the
    // machine's interfaces and resolver; a name not in the table has none.
    void setInterfaceAddresses(const QList<QHostAddress>& addresses);
    void setNameTable(const QHash<QString, QList<QHostAddress>>& table);

    // The PAC program (default: the current folder's "zelto_pac"; empty
    // restores it).
    static void setProgramPath(const QString& path);
    static QString programPath();

public slots:
    // The script's answer; "DIRECT" without a FindProxyForURL function, for
    // a refused script, when the run fails or is ended, or when its answer
    // is longer than any proxy list could be; the error's text when it
    // throws.
    QString findProxyForUrl(const QString& url, const QString& host);

private:
    class Run;

    PacLimits m_limits;
    QString m_script;
    bool m_refused = false;
    bool m_timedOut = false;
    bool m_failed = false;
    bool m_hasInterfaceAddresses = false;
    QStringList m_interfaceAddresses;
    bool m_hasNameTable = false;
    QHash<QString, QStringList> m_nameTable;
};
