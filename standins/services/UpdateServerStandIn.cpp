/*
 * Serves bytes from a map held in memory, keyed by the decoded path below the base path.
 * Publishing calls change the map and answer reads it, all under one mutex, so files may be
 * swapped while requests arrive.
 */
#include "UpdateServerStandIn.h"

#include <QMutexLocker>
#include <QUrl>

#include "HttpExchange.h"
#include "LoopbackHttpServer.h"

const char* const UpdateServerStandIn::kBasePath = "/zd/update/";

QString UpdateServerStandIn::baseUrl(const LoopbackHttpServer& server)
{
    return QStringLiteral("https://%1%2").arg(server.hostAndPort(), QLatin1String(kBasePath));
}

QString UpdateServerStandIn::relativePath(const QByteArray& path)
{
    if (!path.startsWith(kBasePath))
        return QString();
    // The prefix is cut before decoding, so "/zd/update/a%20b.diffz" looks up "a b.diffz"; publish
    // therefore needs the decoded name without a leading slash.
    return QUrl::fromPercentEncoding(path.mid(int(qstrlen(kBasePath))));
}

bool UpdateServerStandIn::handles(const HttpRequest& request) const
{
    return request.path.startsWith(kBasePath);
}

void UpdateServerStandIn::answer(const HttpRequest& request, const Behaviour&, HttpResponse& response,
                                 RecordedRequest&)
{
    const QString name = relativePath(request.path);
    // Held until return, because the iterator found is valid only while no other thread changes
    // m_files.
    QMutexLocker lock(&m_mutex);
    const auto found = m_files.constFind(name);
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
    // The method is tested first: a POST gets 405 whether or not the file exists.
    if (request.method != "GET" || found == m_files.constEnd()) {
        response.status = request.method != "GET" ? 405 : 404;
        response.body = "not found";
        return;
    }
    response.status = 200;
    response.body = found.value();
}

void UpdateServerStandIn::publish(const QString& relativePath, const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    m_files.insert(relativePath, bytes);
}

void UpdateServerStandIn::unpublish(const QString& relativePath)
{
    QMutexLocker lock(&m_mutex);
    m_files.remove(relativePath);
}

void UpdateServerStandIn::clear()
{
    QMutexLocker lock(&m_mutex);
    m_files.clear();
}
