#pragma once

class QNetworkAccessManager;
class QNetworkProxy;
class QString;

// Proxy management: the proxy modes that the settings store reports and
// applying them to the whole application. Evaluating a PAC script follows
// with the network client; until then the script mode applies no proxy.
class ProxyManager
{
public:
    enum Mode {
        NoProxy = 0,
        ProxyAutoDetect = 1,
        ProxyScriptURL = 2,
        ProxyManual = 3
    };

    // Builds an HTTP proxy and makes it the application-wide proxy when it
    // differs from the current one (always with `force`); copies it into
    // `proxy`. False, with `proxy` unchanged, when the port is no number.
    static bool makeHttpProxy(QNetworkProxy& proxy, const QString& host, const QString& port,
                              const QString& user, const QString& password, bool force);
    // Applies the proxy mode stored in the settings.
    static void refreshProxySettings();
    // Gives the manager the application's current proxy; a null manager is
    // only logged.
    static void applyToNetworkManager(QNetworkAccessManager* manager);
};
