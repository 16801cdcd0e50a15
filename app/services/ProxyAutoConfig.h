#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QHostAddress;
class QScriptEngine;

// Runs a PAC script in a script engine that offers the usual PAC functions
// (debug, myIpAddress, isInNet, shExpMatch, dnsResolve) and asks its
// FindProxyForURL which proxy to use. Every evaluation is stopped after
// `timeLimitMs`, so that a looping script cannot hang the program; every
// step that runs script code (the look-up of FindProxyForURL, the call, the
// conversion of its answer or of what it throws) is such an evaluation.
// A built-in function's call is one step that the limit cannot cut short:
// those that read a whole text or walk a whole list throw a RangeError when
// it is longer than any PAC script needs.
class ProxyAutoConfig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString config READ getConfig WRITE setConfig)

public:
    explicit ProxyAutoConfig(int timeLimitMs = 1000);

    // Evaluates the script text; its result and errors are ignored.
    void setConfig(const QString& script);
    QString getConfig() const;

    // Whether the last evaluation ran out of time.
    bool timedOut() const { return m_timedOut; }

    // Where myIpAddress and dnsResolve get their addresses: by default the
    // machine's interfaces and a blocking host look-up.
    using AddressSource = std::function<QList<QHostAddress>()>;
    using NameLookup = std::function<QList<QHostAddress>(const QString& name)>;
    void setInterfaceAddresses(AddressSource source);
    void setNameLookup(NameLookup lookup);

public slots:
    // The script's answer; "DIRECT" without a FindProxyForURL function,
    // when the function runs out of time or when its answer is longer than
    // any proxy list could be; the error's text when it throws.
    QString findProxyForUrl(const QString& url, const QString& host);

private:
    class DeadlineAgent;

    void startWatchdog();
    void stopWatchdog();

    QScriptEngine* m_engine;
    DeadlineAgent* m_agent;
    int m_timeLimitMs;
    bool m_timedOut = false;
    class QTimer* m_watchdog;
    AddressSource m_interfaceAddresses;
    NameLookup m_nameLookup;
};
