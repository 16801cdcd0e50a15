#include "services/ProxyManager.h"

#include "core/AppLog.h"
#include "core/Settings.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QString>

bool ProxyManager::makeHttpProxy(QNetworkProxy& proxy, const QString& host, const QString& port,
                                 const QString& user, const QString& password, bool force)
{
    AppLogger* log = AppLog::instance()->network();
    bool ok = false;
    const uint number = port.toUInt(&ok);
    if (!ok || number > 65535) {
        log->warn("Wrong format on Proxy port: %1", port);
        return false;
    }
    log->info("Setting up proxy: %1:%2", host, port);
    const QNetworkProxy wanted(QNetworkProxy::HttpProxy, host, static_cast<quint16>(number), user, password);
    if (force || !(QNetworkProxy::applicationProxy() == wanted)) {
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(wanted);
    }
    const bool applied = QNetworkProxy::applicationProxy() == wanted;
    if (!applied)
        log->error("ProxyManager: Can not set a proxy");
    proxy = wanted;
    return applied;
}

void ProxyManager::refreshProxySettings()
{
    AppLog::instance()->network()->info("ProxyManager: Refreshing proxy settings");
    Settings* settings = Settings::instance();
    switch (settings->proxyMode()) {
    case ProxyManual: {
        QNetworkProxy proxy;
        makeHttpProxy(proxy, settings->proxyServer(), settings->proxyPort(), settings->proxyUsername(),
                      settings->proxyPassword(), false);
        break;
    }
    case ProxyAutoDetect:
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        break;
    case ProxyScriptURL:
    case NoProxy:
    default:
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        break;
    }
}

void ProxyManager::applyToNetworkManager(QNetworkAccessManager* manager)
{
    if (!manager) {
        AppLog::instance()->network()->info("QNetworkAccessManager in QWebPage is null");
        return;
    }
    manager->setProxy(QNetworkProxy::applicationProxy());
}
