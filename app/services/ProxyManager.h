#pragma once

#include <QtGlobal>

#include "core/ProxyModes.h"

class QNetworkAccessManager;
class QNetworkProxy;
class QString;

// Turns the connection settings into the proxy that the program's traffic
// uses: none, the system's (environment and desktop settings as Qt reads
// them), a PAC script's answer or a manual HTTP proxy. The result becomes
// the application-wide proxy, which every network access manager without a
// proxy of its own follows; web pages get it explicitly.
class ProxyManager : public ProxyModes
{
public:
    // Builds the proxy of the stored mode and installs it application-wide.
    // When nothing could be configured the application proxy stays as it
    // was and the result is a default proxy (which defers to it).
    static QNetworkProxy configureProxy(bool force);
    static void reapplyProxy();
    static void refreshProxySettings();
    // Gives the manager the configured proxy as its own.
    static void applyToNetworkManager(QNetworkAccessManager* manager);

    // Builds an HTTP proxy, installs it and copies it into `proxy`. False,
    // with `proxy` unchanged, when the port is no number from 1 to 65535.
    static bool makeHttpProxy(QNetworkProxy& proxy, const QString& host, const QString& port,
                              const QString& user, const QString& password, bool force);
    // Unless forced, a proxy is installed only when its host, port and type
    // all differ from the last one installed. Always true.
    static bool setApplicationProxy(const QNetworkProxy& proxy, bool force);
    // Unless forced, acts only while a proxy is installed. Always true.
    static bool unsetApplicationProxy(bool force);

    // The address asked about in automatic detection and of the PAC script,
    // and the host given to the script (the product's domain after a dot).
    static QString probeUrl();
    static QString probeHost();
};
