#include "services/ProxyAutoConfig.h"

#include "core/AppLog.h"

#include <QDebug>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegExp>
#include <QScriptContext>
#include <QScriptEngine>
#include <QTimer>

namespace {

// How often a running script lets the event loop (and the watchdog) run.
constexpr int kProcessEventsIntervalMs = 50;

QScriptValue pacDebug(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 1)
        return context->throwError(QStringLiteral("Debug takes one argument"));
    qDebug() << context->argument(0).toString();
    return QScriptValue();
}

QScriptValue pacMyIpAddress(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 0)
        return context->throwError(QStringLiteral("myIpAddress takes no arguments"));
    // PAC scripts compare addresses with isInNet, which knows only IPv4.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return QScriptValue(address.toString());
    }
    return QScriptValue(QHostAddress(QHostAddress::LocalHost).toString());
}

// An IPv4 address literal; anything else counts as 0.
quint32 ipv4(const QString& text)
{
    bool ok = false;
    const quint32 value = QHostAddress(text).toIPv4Address(&ok);
    return ok ? value : 0;
}

QScriptValue pacIsInNet(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 3)
        return context->throwError(QStringLiteral("isInNet takes three arguments"));
    const quint32 host = ipv4(context->argument(0).toString());
    const quint32 pattern = ipv4(context->argument(1).toString());
    const quint32 mask = ipv4(context->argument(2).toString());
    return QScriptValue((pattern & mask) == (host & mask));
}

QScriptValue pacShExpMatch(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 2)
        return context->throwError(QStringLiteral("shExpMatch takes two arguments"));
    const QRegExp pattern(context->argument(1).toString(), Qt::CaseSensitive, QRegExp::Wildcard);
    return QScriptValue(pattern.exactMatch(context->argument(0).toString()));
}

QScriptValue pacDnsResolve(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 1)
        return context->throwError(QStringLiteral("dnsResolve takes one arguments"));
    const QHostInfo info = QHostInfo::fromName(context->argument(0).toString());
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return QScriptValue(address.toString());
    }
    return QScriptValue(QScriptValue::NullValue);
}

} // namespace

ProxyAutoConfig::ProxyAutoConfig(int timeLimitMs)
    : QObject(nullptr)
    , m_engine(new QScriptEngine(this))
    , m_timeLimitMs(timeLimitMs)
    , m_watchdog(new QTimer(this))
{
    m_watchdog->setSingleShot(true);
    connect(m_watchdog, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        m_engine->abortEvaluation();
    });
    m_engine->setProcessEventsInterval(kProcessEventsIntervalMs);

    QScriptValue global = m_engine->globalObject();
    global.setProperty(QStringLiteral("debug"), m_engine->newFunction(pacDebug));
    global.setProperty(QStringLiteral("myIpAddress"), m_engine->newFunction(pacMyIpAddress));
    global.setProperty(QStringLiteral("isInNet"), m_engine->newFunction(pacIsInNet));
    global.setProperty(QStringLiteral("shExpMatch"), m_engine->newFunction(pacShExpMatch));
    global.setProperty(QStringLiteral("dnsResolve"), m_engine->newFunction(pacDnsResolve));
}

void ProxyAutoConfig::startWatchdog()
{
    m_timedOut = false;
    m_watchdog->start(m_timeLimitMs);
}

void ProxyAutoConfig::stopWatchdog()
{
    m_watchdog->stop();
    if (m_timedOut)
        AppLog::instance()->system()->warn("ProxyManager: PAC script stopped after %1 ms", m_timeLimitMs);
}

void ProxyAutoConfig::setConfig(const QString& script)
{
    startWatchdog();
    m_engine->evaluate(script, QString(), 1);
    stopWatchdog();
    m_engine->clearExceptions();
}

QString ProxyAutoConfig::getConfig() const
{
    return QStringLiteral("UNDEFINED ProxyAutoConfig::getConfig()");
}

QString ProxyAutoConfig::findProxyForUrl(const QString& url, const QString& host)
{
    QScriptValue global = m_engine->globalObject();
    QScriptValue function = global.property(QStringLiteral("FindProxyForURL"));
    if (!function.isFunction())
        return QStringLiteral("DIRECT");
    // Called from an evaluated program, since only an evaluation can be
    // stopped; the arguments live in a context of their own.
    QScriptContext* context = m_engine->pushContext();
    context->activationObject().setProperty(QStringLiteral("url"), QScriptValue(url));
    context->activationObject().setProperty(QStringLiteral("host"), QScriptValue(host));
    startWatchdog();
    const QScriptValue answer = m_engine->evaluate(QStringLiteral("FindProxyForURL(url, host)"));
    stopWatchdog();
    const QString text = answer.toString();
    m_engine->popContext();
    m_engine->clearExceptions();
    // A script that runs out of time cannot choose a proxy: go direct.
    if (m_timedOut)
        return QStringLiteral("DIRECT");
    return text;
}
