/*
 * Routes http and https requests to a CappedHttpReply and leaves every other scheme to Qt's base
 * class. The verb, body, proxy and limits are all settled in createRequest before the reply is
 * built. The default limits are shared by all managers under one mutex, while the transfer group
 * belongs to each manager, so both must be set before the requests they are meant to govern.
 */
#include "services/NetworkAccess.h"

#include <QBuffer>
#include <QMutex>
#include <QNetworkProxy>

#include "core/LimitOverrides.h"
#include "core/TestingSettings.h"
#include "services/CappedHttpReply.h"

namespace {

QMutex limitsMutex;
// A function-local static is built on first use, so it does not depend on the initialisation order
// of other files. Hold limitsMutex for as long as the returned reference is used.
HttpLimits& limitsStore()
{
    static HttpLimits limits;
    return limits;
}

}  // namespace

NetworkAccess::NetworkAccess(QObject* parent)
    : QNetworkAccessManager(parent)
{
}

NetworkAccess::~NetworkAccess() = default;

void NetworkAccess::setTransfersAtOnce(int atOnce)
{
    m_transfers = CappedHttpReply::group(atOnce);
}

HttpLimits NetworkAccess::defaultLimits()
{
    QMutexLocker lock(&limitsMutex);
    // The copy is made before the lock is released, so a caller never sees half-written limits.
    return limitsStore();
}

void NetworkAccess::setDefaultLimits(const HttpLimits& limits)
{
    QMutexLocker lock(&limitsMutex);
    limitsStore() = limits;
}

QNetworkReply* NetworkAccess::createRequest(Operation operation, const QNetworkRequest& request,
                                            QIODevice* outgoingData)
{
    const QString scheme = request.url().scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QNetworkAccessManager::createRequest(operation, request, outgoingData);

    QByteArray verb;
    switch (operation) {
    case HeadOperation: verb = "HEAD"; break;
    case GetOperation: verb = "GET"; break;
    case PutOperation: verb = "PUT"; break;
    case PostOperation: verb = "POST"; break;
    case DeleteOperation: verb = "DELETE"; break;
    default: verb = request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray(); break;
    }
    // Bodies the program sends are small and already in memory.
    const QByteArray body = outgoingData ? outgoingData->readAll() : QByteArray();

    // As Qt chooses: the manager's own proxy, else the application's
    // (which leaves loopback addresses alone).
    QNetworkProxy chosen = proxy();
    if (chosen.type() == QNetworkProxy::DefaultProxy) {
        const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(request.url()));
        // Only the first candidate is used; the later ones are not tried if it fails.
        chosen = proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first();
    }

    HttpLimits limits = LimitOverrides::apply(defaultLimits(), TestingSettings::instance()->httpLimits(),
                                              { &HttpLimits::headerLines, &HttpLimits::headerBytes,
                                                &HttpLimits::bodyMegabytes, &HttpLimits::timeoutMsecs,
                                                &HttpLimits::connectMsecs });
    bool given = false;
    const int timeout = request.attribute(TimeoutAttribute).toInt(&given);
    // Set after the overrides, so the request's own time-out wins: 600000 replaces timeoutMsecs,
    // while a missing, non-numeric, zero or negative value leaves it as it was.
    if (given && timeout > 0)
        limits.timeoutMsecs = timeout;
    return new CappedHttpReply(operation, request, verb, body, chosen, limits, this, m_transfers);
}
