/*
 * Turns the stored proxy mode into a QNetworkProxy and installs it for the whole application.
 * configureProxy() does the choosing; for a script it has ProxyManagerPAC fetch the text,
 * ProxyAutoConfig run it and applyScriptAnswer() pick from the answer. Installing and removing go
 * through setApplicationProxy() and unsetApplicationProxy(), which share the record in
 * lastApplied() to skip needless work unless forced. That record is static and has no lock.
 */
#include "services/ProxyManager.h"

#include "core/Settings.h"
#include "core/LimitOverrides.h"
#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "platform/ConnectedState.h"
#include "services/ProxyAutoConfig.h"
#include "services/ProxyManagerPAC.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace {

// Deployment values: the product's home page and domain.
const char* const kProbeUrl = "http://www.zelto.orvantis.example/";
const char* const kProbeHost = ".zelto.orvantis.example";

// The proxy this code last installed as the application proxy.
struct AppliedProxy {
    QString host;
    quint16 port = 0;
    QNetworkProxy::ProxyType type = QNetworkProxy::NoProxy;
};

// Knows only what went through this class: a proxy installed directly with QNetworkProxy does not
// show here.
AppliedProxy& lastApplied()
{
    static AppliedProxy applied;
    return applied;
}

AppLogger* log()
{
    return AppLog::instance()->system();
}

// The shipped limits of a PAC script, or the developer's
// (testing_settings.xml).
PacLimits scriptLimits()
{
    return LimitOverrides::apply(PacLimits(), TestingSettings::instance()->pacLimits(),
                                 { &PacLimits::timeMsecs, &PacLimits::memoryMegabytes, &PacLimits::scriptBytes,
                                   &PacLimits::startMsecs });
}

} // namespace

QString ProxyManager::probeUrl()
{
    return QString::fromLatin1(kProbeUrl);
}

QString ProxyManager::probeHost()
{
    return QString::fromLatin1(kProbeHost);
}

bool ProxyManager::setApplicationProxy(const QNetworkProxy& proxy, bool force)
{
    AppliedProxy& last = lastApplied();
    const bool differs = proxy.hostName() != last.host && proxy.port() != last.port && proxy.type() != last.type;
    if (!force && !differs)
        return true;
    last.host = proxy.hostName();
    last.port = proxy.port();
    last.type = proxy.type();
    log()->info("ProxyManager: Setting application proxy host: %1", proxy.hostName());
    log()->info("ProxyManager: Setting application proxy port: %1", static_cast<int>(proxy.port()));
    log()->info("ProxyManager: Setting application proxy type: %1", static_cast<int>(proxy.type()));
    QNetworkProxy::setApplicationProxy(proxy);
    return true;
}

bool ProxyManager::unsetApplicationProxy(bool force)
{
    AppliedProxy& last = lastApplied();
    // The record starts out empty, so an unforced call before any proxy was installed leaves Qt's
    // application proxy untouched.
    const bool installed = !last.host.isEmpty() && last.port != 0 && last.type != QNetworkProxy::NoProxy;
    if (!force && !installed)
        return true;
    // Cleared together with the proxy, so the next unforced call finds nothing installed and
    // returns early.
    last = AppliedProxy();
    log()->info("ProxyManager: Unsetting application proxy");
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy, QString(), 0, QString(), QString()));
    return true;
}

bool ProxyManager::makeHttpProxy(QNetworkProxy& proxy, const QString& host, const QString& port,
                                 const QString& user, const QString& password, bool force)
{
    bool ok = false;
    // "8080" gives 8080; an empty text, "80a" and "-1" do not parse. "70000" parses but is refused
    // by the range check, as the cast to quint16 below would turn it into 4464.
    const uint number = port.toUInt(&ok, 10);
    // Port 0 names no port a proxy can listen on.
    if (!ok || number == 0 || number > 65535) {
        log()->warn("Wrong format on Proxy port: %1", port);
        return false;
    }
    log()->info("Setting up proxy: %1:%2", host, port);
    const QNetworkProxy built(QNetworkProxy::HttpProxy, host, static_cast<quint16>(number), user, password);
    setApplicationProxy(built, force);
    // Written only after the port was accepted, so a caller trying several addresses keeps its old
    // value on failure.
    proxy = built;
    return true;
}

namespace {

// Applies the answer of a PAC script: the first usable piece wins.
bool applyScriptAnswer(const QString& answer, QNetworkProxy& result, bool force)
{
    // Strips the keyword and the spaces after it, leaving host and port. From "PROXY
    // proxy.example:8080;DIRECT" the first piece becomes "proxy.example:8080", which is installed,
    // and DIRECT is not looked at. With port 0 instead, makeHttpProxy() refuses the piece and the
    // loop goes on to DIRECT.
    static const QRegularExpression proxyWord(QStringLiteral("PROXY\\ +"));
    for (const QString& piece : answer.split(QLatin1Char(';'))) {
        if (piece == QLatin1String("DIRECT")) {
            ProxyManager::unsetApplicationProxy(force);
            result.setType(QNetworkProxy::NoProxy);
            return true;
        }
        QString address = piece;
        address.remove(proxyWord);
        const QStringList parts = address.split(QLatin1Char(':'));
        if (parts.size() == 2 && ProxyManager::makeHttpProxy(result, parts.at(0), parts.at(1), QString(), QString(), force))
            return true;
    }
    // No piece was usable: `result` is unchanged, and configureProxy() reports the error.
    return false;
}

} // namespace

QNetworkProxy ProxyManager::configureProxy(bool force)
{
    log()->debug("ProxyManager: About to refresh Proxy config");
    const Settings* settings = Settings::instance();
    QNetworkProxy result(QNetworkProxy::DefaultProxy);
    bool configured = false;

    switch (settings->proxyMode()) {
    case NoProxy:
        log()->info("ProxyManager: About to remove the Proxy config [NoProxy]");
        unsetApplicationProxy(false);
        result.setType(QNetworkProxy::NoProxy);
        configured = true;
        break;
    case ProxyAutoDetect: {
        // The system is asked about the probe address only, and its answer then serves all
        // addresses.
        const QList<QNetworkProxy> proxies =
            QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(QUrl(probeUrl())));
        for (const QNetworkProxy& proxy : proxies) {
            // setApplicationProxy() returns true even when it skips the installation, so the first
            // proxy listed is the one used.
            if (setApplicationProxy(proxy, force)) {
                result = proxy;
                configured = true;
                break;
            }
        }
        log()->info("ProxyManager: Set a new Proxy config [ProxyAutoDetect]");
        break;
    }
    case ProxyScriptURL: {
        // Read once, so the fetch and the run work with the same size limit.
        const PacLimits limits = scriptLimits();
        QString script;
        {
            // The inner block destroys the fetcher, and with it the network manager it owns,
            // before the script runs. Fetching can hold this call for up to DefaultWaitMs.
            ProxyManagerPAC fetcher(ProxyManagerPAC::DefaultWaitMs, limits.scriptBytes);
            script = fetcher.fetchScript(settings->proxyScriptUrl());
        }
        if (!script.isEmpty()) {
            ProxyAutoConfig pac(limits);
            // Offline the script's name look-ups (dnsResolve) answer no
            // address rather than ask the resolver.
            if (!ConnectedState::mayUseNetwork())
                pac.setNameTable({});
            pac.setConfig(script);
            // A script run that fails or times out answers "DIRECT", which counts as configured:
            // the application proxy is then removed and not kept. Only an empty script or an
            // answer without a usable piece leaves it as it was.
            configured = applyScriptAnswer(pac.findProxyForUrl(probeUrl(), probeHost()), result, force);
        }
        log()->info("ProxyManager: Set a new Proxy config [ProxyScriptURL]");
        break;
    }
    case ProxyManual:
        log()->info("ProxyManager: About to set a new Proxy config [ProxyManual]");
        // The port is stored as text and checked in makeHttpProxy(); a bad one leaves `configured`
        // false.
        configured = makeHttpProxy(result, settings->proxyServer(), settings->proxyPort(),
                                   settings->proxyUsername(), settings->proxyPassword(), force);
        break;
    default:
        break;
    }

    // An unknown mode, a script that could not be fetched, an unusable answer and a bad manual
    // port all end up here.
    if (!configured) {
        log()->error("ProxyManager: Error configuring a proxy");
        result = QNetworkProxy(QNetworkProxy::DefaultProxy);
    }
    log()->debug("ProxyManager: Leaving proxy config");
    return result;
}

void ProxyManager::reapplyProxy()
{
    // Forced, so the proxy is installed again even when it matches the record.
    configureProxy(true);
}

void ProxyManager::refreshProxySettings()
{
    log()->info("ProxyManager: Refreshing proxy settings");
    reapplyProxy();
}

void ProxyManager::applyToNetworkManager(QNetworkAccessManager* manager)
{
    if (!manager) {
        log()->warn("QNetworkAccessManager in QWebPage is null");
        return;
    }
    // In script mode this may wait for a download and a script run while events are handled, so
    // the manager has to outlive the call. When nothing could be configured it gets a default
    // proxy and so follows the application's.
    manager->setProxy(configureProxy(false));
}
