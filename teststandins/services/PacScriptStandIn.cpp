/*
 * Serves proxy scripts from fixtures, filling in the proxy address on each request. Setters and
 * answer share the two settings under a mutex, so either can be changed while the server runs.
 */
#include "PacScriptStandIn.h"

#include <QMutexLocker>
#include <QRegularExpression>

#include "FixtureStore.h"
#include "HttpExchange.h"

bool PacScriptStandIn::handles(const HttpRequest& request) const
{
    return request.method == "GET" && request.path.startsWith("/pac/");
}

void PacScriptStandIn::setProxyAddress(const QString& hostAndPort)
{
    QMutexLocker lock(&m_mutex);
    m_proxyAddress = hostAndPort;
}

void PacScriptStandIn::setFixtureFolder(const QString& folder)
{
    QMutexLocker lock(&m_mutex);
    m_fixtureFolder = folder;
}

void PacScriptStandIn::answer(const HttpRequest& request, const Behaviour&, HttpResponse& response, RecordedRequest&)
{
    // Only lowercase letters and hyphens may form the name, so a path with further slashes or dots
    // finds no fixture.
    static const QRegularExpression name(QStringLiteral("^/pac/([a-z-]+\\.pac)$"));
    const QRegularExpressionMatch match = name.match(QString::fromLatin1(request.path));
    QString folder;
    QString proxy;
    {
        // Copied so that the file is read without the lock.
        QMutexLocker lock(&m_mutex);
        folder = m_fixtureFolder;
        proxy = m_proxyAddress;
    }
    const QByteArray text = match.hasMatch() ? FixtureStore::read(QStringLiteral("pac/") + match.captured(1), folder)
                                             : QByteArray();
    // Null means no script; text that is empty but not null is still served.
    if (text.isNull()) {
        response.status = 404;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
        response.body = "no such script";
        return;
    }
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-ns-proxy-autoconfig")));
    // Works on a copy because replace() changes its array in place.
    response.body = QByteArray(text).replace("@PROXY@", proxy.toLatin1());
}
