#pragma once

#include <QByteArray>
#include <QMutex>
#include <QStringList>

#include "StandInService.h"

// A forward HTTP proxy: it takes requests in absolute form
// ("GET http://127.0.0.1:<port>/path HTTP/1.1") and relays them to their
// server, which must be on the loopback address (anything else gets 502).
// Host names given to addLoopbackName stand for 127.0.0.1: HTTP clients
// never use a proxy for a loopback address, so tests name their servers.
// It can demand Basic credentials (407 with Proxy-Authenticate until the
// right ones come). The server's request record shows what went through
// it, with the absolute address as the path. CONNECT is not offered (405).
class ForwardProxyStandIn : public StandInService
{
public:
    bool handles(const HttpRequest& request) const override;
    void answer(const HttpRequest& request, const Behaviour& behaviour, HttpResponse& response,
                RecordedRequest& record) override;

    // Empty user: no credentials needed (the default).
    void requireCredentials(const QByteArray& user, const QByteArray& password);
    void addLoopbackName(const QString& name);
    // How long a relayed request may take before the proxy answers 504.
    void setRelayTimeout(int ms);

    // Requests relayed to their server, and those refused for credentials.
    int relayedCount() const;
    int refusedCount() const;

private:
    mutable QMutex m_mutex;
    QByteArray m_expectedAuthorization;
    QStringList m_loopbackNames;
    int m_relayTimeoutMs = 10000;
    int m_relayed = 0;
    int m_refused = 0;
};
