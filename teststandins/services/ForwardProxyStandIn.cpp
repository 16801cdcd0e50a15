/*
 * Relays one HTTP request at a time per call, blocking on its own socket until the whole answer is
 * in or the time runs out. A request passes the credentials check, then the CONNECT refusal, then
 * the loopback check, and only then is a connection opened. The request is rewritten without its
 * hop headers, and the server's answer is parsed into status, headers and body before it replaces
 * the response. The mutex guards the settings and the two counters, not the network work.
 */
#include "ForwardProxyStandIn.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QUrl>

#include "HttpExchange.h"

namespace {

void plainAnswer(HttpResponse& response, int status, const QByteArray& text)
{
    response.status = status;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
    response.body = text;
}

// Headers that belong to the hop between the client and the proxy.
bool isHopHeader(const QByteArray& name)
{
    // Names are listed in lower case to match the lowered argument. Both directions use the list:
    // connection is dropped because the relay writes its own, and without accept-encoding the
    // relayed request does not ask for compression.
    static const QList<QByteArray> hop{ "connection", "proxy-connection", "proxy-authorization", "keep-alive",
                                         "accept-encoding", "te", "transfer-encoding" };
    return hop.contains(name.toLower());
}

// Reads one answer (status line, headers and a Content-Length body, or a
// body up to the close) within the time left; false on a timeout.
bool readAnswer(QTcpSocket& socket, QElapsedTimer& clock, int timeoutMs, HttpResponse& response)
{
    // Both markers start at -1: headEnd until the blank line has arrived, expected for as long as
    // no Content-Length has been seen.
    QByteArray data;
    int headEnd = -1;
    qint64 expected = -1;
    while (true) {
        // The head is parsed once, when its end first shows up. "HTTP/1.1 404 Not Found" gives
        // 404; a line without a number gives 0, which the last line of this function turns into a
        // failure.
        if (headEnd < 0 && (headEnd = data.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = data.left(headEnd).split('\n');
            response.status = lines.value(0).split(' ').value(1).toInt();
            for (int i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const int colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                const QByteArray name = line.left(colon).trimmed();
                const QByteArray value = line.mid(colon + 1).trimmed();
                // Content-Length is used here but not passed on, since the server that sends the
                // response adds its own.
                if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    expected = value.toLongLong();
                else if (!isHopHeader(name))
                    response.headers.append(qMakePair(name, value));
            }
        }
        // The 4 is the length of the blank line mark: with headEnd at 100 and 20 bytes expected,
        // the answer is complete at 124 bytes.
        if (headEnd >= 0 && expected >= 0 && data.size() - headEnd - 4 >= expected)
            break;
        // The caller starts the clock before it connects, so connecting and reading share one time
        // limit.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        if (!socket.waitForReadyRead(static_cast<int>(left))) {
            if (socket.state() != QAbstractSocket::ConnectedState && headEnd >= 0)
                break;  // the body ends with the connection
            if (socket.state() != QAbstractSocket::ConnectedState)
                return false;
            continue;
        }
        data += socket.readAll();
    }
    response.body = data.mid(headEnd + 4, expected >= 0 ? static_cast<int>(expected) : -1);
    return response.status > 0;
}

}  // namespace

bool ForwardProxyStandIn::handles(const HttpRequest& request) const
{
    // CONNECT is claimed as well, so that answer() can refuse it explicitly.
    return request.target.startsWith("http://") || request.method == "CONNECT";
}

void ForwardProxyStandIn::requireCredentials(const QByteArray& user, const QByteArray& password)
{
    QMutexLocker lock(&m_mutex);
    // The complete header value is stored, so the check in answer() is a plain comparison of
    // bytes.
    m_expectedAuthorization = user.isEmpty() ? QByteArray() : "Basic " + (user + ':' + password).toBase64();
}

void ForwardProxyStandIn::addLoopbackName(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    m_loopbackNames.append(name.toLower());
}

void ForwardProxyStandIn::setRelayTimeout(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_relayTimeoutMs = ms;
}

int ForwardProxyStandIn::relayedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_relayed;
}

int ForwardProxyStandIn::refusedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_refused;
}

void ForwardProxyStandIn::answer(const HttpRequest& request, const Behaviour&, HttpResponse& response,
                                 RecordedRequest&)
{
    QByteArray expected;
    int timeoutMs = 0;
    QStringList loopbackNames;
    {
        // Settings are copied and the lock released before any network wait; holding it would
        // block the setters, the counters and other requests for up to the whole timeout.
        QMutexLocker lock(&m_mutex);
        expected = m_expectedAuthorization;
        timeoutMs = m_relayTimeoutMs;
        loopbackNames = m_loopbackNames;
    }
    if (!expected.isEmpty() && request.header("Proxy-Authorization") != expected) {
        {
            QMutexLocker lock(&m_mutex);
            ++m_refused;
        }
        plainAnswer(response, 407, "proxy credentials required");
        response.headers.append(qMakePair(QByteArray("Proxy-Authenticate"), QByteArray("Basic realm=\"stand-in proxy\"")));
        return;
    }
    if (request.method == "CONNECT") {
        plainAnswer(response, 405, "tunnels are not offered");
        return;
    }
    const QUrl url(QString::fromLatin1(request.target));
    const bool named = url.host() == QLatin1String("localhost") || loopbackNames.contains(url.host().toLower());
    // A name that is neither localhost nor registered is not looked up: it makes a null address,
    // which is not loopback, and ends in the 502 below.
    const QHostAddress host(named ? QStringLiteral("127.0.0.1") : url.host());
    if (!url.isValid() || !host.isLoopback()) {
        plainAnswer(response, 502, "only loopback servers are relayed");
        return;
    }

    QElapsedTimer clock;
    clock.start();
    QTcpSocket socket;
    socket.connectToHost(host, static_cast<quint16>(url.port(80)));
    if (!socket.waitForConnected(timeoutMs)) {
        plainAnswer(response, 502, "server not reachable");
        return;
    }
    QByteArray head = request.method + ' ' + url.path(QUrl::FullyEncoded).toLatin1();
    if (url.hasQuery())
        head += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    head += " HTTP/1.1\r\n";
    for (const auto& header : request.headers) {
        if (!isHopHeader(header.first))
            head += header.first + ": " + header.second + "\r\n";
    }
    // Asking for a close lets readAnswer find the end of a body that has no Content-Length.
    head += "Connection: close\r\n\r\n";
    socket.write(head + request.body);
    socket.flush();
    // Parsed into a separate object so that headers of an unfinished answer do not leak into the
    // 504.
    HttpResponse relayed;
    if (!readAnswer(socket, clock, timeoutMs, relayed)) {
        plainAnswer(response, 504, "server did not answer in time");
        return;
    }
    response = relayed;
    // Only complete answers count as relayed; the 502 and 504 exits return earlier.
    QMutexLocker lock(&m_mutex);
    ++m_relayed;
}
