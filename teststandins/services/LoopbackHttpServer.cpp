/*
 * Runs a scripted HTTP server on its own thread. Each accepted socket gets a Connection whose
 * bytes flow from readFrom through parseOne to handle, which picks a behaviour and a service,
 * records the request, and ends in write, writeLiteral, writeEndless, an abort or silence.
 * Sockets, buffers and waiting flags belong to the server thread, while records, behaviours and
 * counters are shared with callers under one mutex. That mutex is not recursive, so sockets are
 * closed and services answer with it released. Services and TLS settings have to be in place
 * before start.
 */
#include "LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "GzipEncoding.h"
#include "StandInService.h"

namespace {

// Requests larger than this are refused by closing the connection.
const int kMaxRequestBytes = 16 * 1024 * 1024;
// An endless answer keeps no more than this queued on its socket: it goes
// out as fast as the client reads, and the server's memory stays small.
const qint64 kEndlessQueueBytes = 256 * 1024;
// Each chunk of an endless answer holds at least this much of the body.
const int kEndlessChunkBytes = 16 * 1024;

// The first match wins when a header is repeated, and names match in any letter case. A missing
// header gives a null array, so callers can test it with isEmpty().
QByteArray findHeader(const HttpHeaders& headers, const QByteArray& name)
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Any other code still needs some text on the status line: 418 goes out as "418 Status".
    // Clients decide by the number.
    default: return "Status";
    }
}

// Acknowledge at once what arrived. HTTP clients that write the head and
// the body of a request in two pieces without TCP_NODELAY (Qt's among them)
// otherwise wait for the delayed acknowledgement (40 ms on Linux) before the
// body leaves; the stand-in should not add that to every measured request.
void quickAck(QTcpSocket& socket)
{
#ifdef TCP_QUICKACK
    const int on = 1;
    // The kernel does not keep this option set: it can fall back to delayed acknowledgements by
    // itself. That is why it is set again on accept, after each read and after an ordinary answer,
    // rather than once per socket.
    setsockopt(static_cast<int>(socket.socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    Q_UNUSED(socket);
#endif
}

// Accepts plain connections, or TLS ones when a certificate is set; either
// way the socket reaches the pending connections as a QTcpSocket.
class Listener : public QTcpServer
{
public:
    Listener(const QSslCertificate& certificate, const QSslKey& key, QObject* parent)
        : QTcpServer(parent), m_certificate(certificate), m_key(key)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // A null certificate, the state when useTls was not called, selects plain HTTP.
        if (m_certificate.isNull()) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto* socket = new QSslSocket(this);
        // The descriptor could not be adopted, so the connection is dropped without ever reaching
        // the pending queue or the counters.
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        // The client is not asked for a certificate; only the server presents one.
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        // The socket is queued before its handshake has finished. This works because readyRead
        // reports decrypted bytes only, so accept can connect its handlers first and readFrom
        // never sees TLS records.
        addPendingConnection(socket);
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

}  // namespace

QByteArray HttpRequest::header(const QByteArray& name) const
{
    return findHeader(headers, name);
}

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    return findHeader(headers, name);
}

// Fields from the mutex down to the TLS key are shared between the caller's threads and the server
// thread, and the mutex guards them. The context and the listener are made by start and dropped by
// stop.
struct LoopbackHttpServer::Private {
    // Held by shared pointer in the signal handlers and timers, so it outlives its socket; the
    // QPointer turns null once the socket is deleted, and must be tested before use. The buffer
    // and waiting are touched on the server thread alone, without the lock; inFlight and open
    // change under the mutex.
    struct Connection {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        bool waiting = false;  // a request of this connection is not answered yet
        bool inFlight = false;  // counted in Private::inFlight
        bool open = true;  // counted in Private::open
    };

    mutable QMutex mutex;
    mutable QWaitCondition arrived;
    QList<std::shared_ptr<StandInService>> services;
    QList<Behaviour> queued;
    Behaviour defaultBehaviour;
    QList<RecordedRequest> records;
    // How often the records were cleared: an answer finished after a
    // clearing has no record left to complete.
    quint64 clearings = 0;
    int connections = 0;
    int open = 0;
    qint64 endlessSent = 0;
    qint64 endlessLimit = qint64(1) << 30;
    int inFlight = 0;
    int maxInFlight = 0;
    quint16 port = 0;
    QSslCertificate tlsCertificate;
    QSslKey tlsKey;

    QThread thread;
    QObject* context = nullptr;  // lives on the thread; parent of the sockets
    QTcpServer* listener = nullptr;
    // Started in the constructor, so receivedMs in the records counts milliseconds since the
    // server object was made, not since start().
    QElapsedTimer clock;

    void accept();
    void readFrom(const std::shared_ptr<Connection>& connection);
    bool parseOne(Connection& connection, HttpRequest& request, bool& broken);
    void handle(const std::shared_ptr<Connection>& connection, const HttpRequest& request);
    void write(const std::shared_ptr<Connection>& connection, const HttpResponse& response);
    void writeEndless(const std::shared_ptr<Connection>& connection, const HttpResponse& response);
    static QByteArray literalAnswer(const Behaviour& behaviour, const HttpResponse& response);
    void writeLiteral(const std::shared_ptr<Connection>& connection, const QByteArray& bytes);
    void settle(Connection& connection);
    void closed(Connection& connection);
};

// Runs for both the disconnected and the destroyed signal of a socket. The flag makes the second
// call do nothing, so the count drops once per connection.
void LoopbackHttpServer::Private::closed(Connection& connection)
{
    QMutexLocker lock(&mutex);
    if (connection.open) {
        connection.open = false;
        --open;
    }
}

// Ends the in-flight state of the current request, at the latest when the socket is destroyed. The
// flag makes repeated calls harmless to the count. It takes the mutex, so the caller must not hold
// it.
void LoopbackHttpServer::Private::settle(Connection& connection)
{
    QMutexLocker lock(&mutex);
    if (connection.inFlight) {
        connection.inFlight = false;
        --inFlight;
    }
}

LoopbackHttpServer::LoopbackHttpServer() : d(new Private)
{
    d->clock.start();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The thread has to be finished before the private data goes: destroying a QThread that still
    // runs ends the program.
    stop();
}

void LoopbackHttpServer::addService(std::shared_ptr<StandInService> service)
{
    QMutexLocker lock(&d->mutex);
    // The order of adding is the order of asking: with two services that claim the same path, the
    // one added first gets the request.
    d->services.append(std::move(service));
}

void LoopbackHttpServer::useTls(const QSslCertificate& certificate, const QSslKey& key)
{
    // Start copies both values into the listener, so a change made while the server runs has no
    // effect until it is stopped and started again.
    QMutexLocker lock(&d->mutex);
    d->tlsCertificate = certificate;
    d->tlsKey = key;
}

// Starts the thread, then creates the listener on it, so that the listener and its sockets have
// that thread's event loop. If the server already runs, the call returns true and the port
// argument is ignored.
bool LoopbackHttpServer::start(quint16 port)
{
    if (d->thread.isRunning())
        return true;
    d->context = new QObject;
    d->context->moveToThread(&d->thread);
    // Deferred deletions are still carried out as a QThread finishes, so the context is deleted
    // then, and takes the listener and the remaining sockets with it as its children.
    QObject::connect(&d->thread, &QThread::finished, d->context, &QObject::deleteLater);
    d->thread.setObjectName(QStringLiteral("stand-in server"));
    d->thread.start();
    bool listening = false;
    Private* p = d.get();
    // The blocking call is what allows listening to be captured by reference: this frame stays
    // alive until the lambda has run. It would deadlock if made from the server thread itself.
    QMetaObject::invokeMethod(
        d->context,
        [p, port, &listening] {
            p->listener = new Listener(p->tlsCertificate, p->tlsKey, p->context);
            QObject::connect(p->listener, &QTcpServer::newConnection, p->context, [p] { p->accept(); });
            listening = p->listener->listen(QHostAddress::LocalHost, port);
            if (listening)
                p->port = p->listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
    // The thread is already running when the bind fails, for example on a port in use; stop() ends
    // it so that a later start can try again.
    if (!listening)
        stop();
    return listening;
}

// Does nothing unless the thread runs, so it can be called twice. Records, counters, behaviours
// and the last port number stay readable afterwards. Like start, it blocks on the server thread
// and must not be called from there.
void LoopbackHttpServer::stop()
{
    if (!d->thread.isRunning())
        return;
    Private* p = d.get();
    QMetaObject::invokeMethod(
        d->context,
        [p] {
            // Sockets go with their parent; close them first so that peers see it.
            for (QTcpSocket* socket : p->context->findChildren<QTcpSocket*>())
                socket->abort();
            if (p->listener)
                p->listener->close();
        },
        Qt::BlockingQueuedConnection);
    // Once wait() returns, the context and its children have been deleted, so both pointers are
    // reset to keep them from dangling.
    d->thread.quit();
    d->thread.wait();
    d->context = nullptr;
    d->listener = nullptr;
}

quint16 LoopbackHttpServer::port() const
{
    QMutexLocker lock(&d->mutex);
    return d->port;
}

QString LoopbackHttpServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void LoopbackHttpServer::setDefaultBehaviour(const Behaviour& behaviour)
{
    QMutexLocker lock(&d->mutex);
    d->defaultBehaviour = behaviour;
}

void LoopbackHttpServer::queueBehaviour(const Behaviour& behaviour)
{
    QMutexLocker lock(&d->mutex);
    d->queued.append(behaviour);
}

void LoopbackHttpServer::clearBehaviours()
{
    QMutexLocker lock(&d->mutex);
    // A request already being handled has its own copy of its behaviour and is not affected.
    d->queued.clear();
    d->defaultBehaviour = Behaviour();
}

QList<RecordedRequest> LoopbackHttpServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    // The caller gets a list of its own and can walk it while new requests arrive.
    return d->records;
}

int LoopbackHttpServer::requestCount() const
{
    QMutexLocker lock(&d->mutex);
    return d->records.size();
}

void LoopbackHttpServer::clearRequests()
{
    QMutexLocker lock(&d->mutex);
    d->records.clear();
    // Tells a handle() call in progress that its saved index belongs to the old list. Connection
    // and endless-answer counters are not reset here.
    ++d->clearings;
}

// The count covers the records held now, so clearRequests() during the wait starts it again from
// zero. A timeout of 0 only checks and returns at once.
bool LoopbackHttpServer::waitForRequests(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    QMutexLocker lock(&d->mutex);
    while (d->records.size() < count) {
        // Recomputed on each round, because a wake-up may come before enough requests are there:
        // after 300 ms of a 1000 ms timeout the next wait lasts at most 700 ms.
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return false;
        d->arrived.wait(&d->mutex, static_cast<unsigned long>(left));
    }
    return true;
}

int LoopbackHttpServer::connectionCount() const
{
    QMutexLocker lock(&d->mutex);
    return d->connections;
}

int LoopbackHttpServer::openConnectionCount() const
{
    QMutexLocker lock(&d->mutex);
    return d->open;
}

qint64 LoopbackHttpServer::endlessBytesSent() const
{
    QMutexLocker lock(&d->mutex);
    return d->endlessSent;
}

void LoopbackHttpServer::setEndlessLimitBytes(qint64 bytes)
{
    QMutexLocker lock(&d->mutex);
    d->endlessLimit = bytes;
}

int LoopbackHttpServer::maxRequestsInFlight() const
{
    QMutexLocker lock(&d->mutex);
    return d->maxInFlight;
}

void LoopbackHttpServer::Private::accept()
{
    // One newConnection signal may stand for several queued sockets, so the queue is drained.
    while (QTcpSocket* socket = listener->nextPendingConnection()) {
        // Moves the socket from the listener to the context, which then owns it until deleteLater
        // or the end of the thread.
        socket->setParent(context);
        // Answers go out at once, as a server tuned for small answers sends them.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        quickAck(*socket);
        {
            QMutexLocker lock(&mutex);
            ++connections;
            ++open;
        }
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        QObject::connect(socket, &QTcpSocket::readyRead, context, [this, connection] { readFrom(connection); });
        QObject::connect(socket, &QTcpSocket::disconnected, context, [this, connection] { closed(*connection); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Covers a request that never got an answer, such as a silent one: its in-flight count is
        // given back when the socket goes.
        QObject::connect(socket, &QObject::destroyed, context, [this, connection] {
            settle(*connection);
            closed(*connection);
        });
    }
}

// Takes one complete request off the front of the buffer. False with broken unset means more bytes
// are needed and the buffer is untouched, so the head is parsed again on the next read; false with
// broken set means the caller must drop the connection.
bool LoopbackHttpServer::Private::parseOne(Connection& connection, HttpRequest& request, bool& broken)
{
    broken = false;
    const int headerEnd = connection.buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        broken = connection.buffer.size() > kMaxRequestBytes;
        return false;
    }
    // Splitting at the line feed leaves a carriage return on each line, which the trimming below
    // removes.
    const QList<QByteArray> lines = connection.buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3) {
        broken = true;
        return false;
    }
    request = HttpRequest();
    request.method = requestLine.at(0);
    request.target = requestLine.at(1);
    // For "GET /a?x=1 HTTP/1.1" the target is "/a?x=1", the path "/a" and the query "x=1". Without
    // a question mark the query is empty and the path equals the target.
    const int question = request.target.indexOf('?');
    request.path = question < 0 ? request.target : request.target.left(question);
    request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        // Lines without a colon, or with nothing before it, are skipped and do not break the
        // request.
        if (colon <= 0)
            continue;
        request.headers.append(qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
    }
    bool ok = true;
    const QByteArray lengthText = request.header("Content-Length");
    // No Content-Length means no body. Text that is not a number, such as "12a", clears ok and
    // breaks the request. The upper limit also keeps the sums below well within an int.
    const int length = lengthText.isEmpty() ? 0 : lengthText.toInt(&ok);
    if (!ok || length < 0 || length > kMaxRequestBytes) {
        broken = true;
        return false;
    }
    // The 4 is the blank-line separator. With headerEnd at 40 and a length of 10, the body starts
    // at 44 and the request is complete at 54 bytes; bytes beyond that stay for the next request.
    if (connection.buffer.size() < headerEnd + 4 + length)
        return false;
    request.body = connection.buffer.mid(headerEnd + 4, length);
    connection.buffer.remove(0, headerEnd + 4 + length);
    return true;
}

void LoopbackHttpServer::Private::readFrom(const std::shared_ptr<Connection>& connection)
{
    if (!connection->socket)
        return;
    // Bytes are collected even while an answer is pending. They wait in the buffer, and the
    // delayed answer's timer calls this method again to parse them, since no new readyRead would
    // come for them.
    connection->buffer.append(connection->socket->readAll());
    quickAck(*connection->socket);
    // One request at a time per connection: the next waits for its answer.
    while (!connection->waiting && connection->socket) {
        HttpRequest request;
        bool broken = false;
        if (!parseOne(*connection, request, broken)) {
            if (broken)
                connection->socket->abort();
            return;
        }
        handle(connection, request);
    }
}

// Answers one parsed request in three stages: choose and record under the lock, build the response
// without it, then send it the way the action asks.
void LoopbackHttpServer::Private::handle(const std::shared_ptr<Connection>& connection, const HttpRequest& request)
{
    Behaviour behaviour;
    std::shared_ptr<StandInService> service;
    int index = 0;
    quint64 clearing = 0;
    {
        QMutexLocker lock(&mutex);
        // A queued behaviour is used up by whichever request comes next, even one that no service
        // claims. Taking it under the same lock as the record keeps both in the same order.
        behaviour = queued.isEmpty() ? defaultBehaviour : queued.takeFirst();
        for (const auto& candidate : services) {
            // Called with the mutex held, so a service's handles() must not call back into the
            // server's public methods.
            if (candidate->handles(request)) {
                service = candidate;
                break;
            }
        }
        RecordedRequest record;
        record.method = request.method;
        record.path = request.path;
        record.query = request.query;
        record.headers = request.headers;
        record.body = request.body;
        record.receivedMs = clock.elapsed();
        index = records.size();
        records.append(record);
        clearing = clearings;
        connection->inFlight = true;
        // The peak only rises: with two requests pending inFlight and the peak are both 2, and
        // after one is answered they are 1 and 2.
        maxInFlight = qMax(maxInFlight, ++inFlight);
    }

    QElapsedTimer own;
    own.start();
    HttpResponse response;
    RecordedRequest learnt;
    if (service) {
        // Runs without the lock, so other threads can query the server meanwhile. It does run on
        // the server thread, so a slow service holds up the other connections too.
        service->answer(request, behaviour, response, learnt);
    } else {
        response.status = 404;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
        response.body = "not found";
    }
    // The overrides come after the service, so they also change the 404 above, and before
    // compression, so a replaced body is the one that gets compressed. Zero or empty values leave
    // the answer as it is.
    if (behaviour.httpStatus != 0)
        response.status = behaviour.httpStatus;
    if (!behaviour.location.isEmpty())
        response.headers.append(qMakePair(QByteArray("Location"), behaviour.location));
    if (!behaviour.body.isEmpty())
        response.body = behaviour.body;
    if (!behaviour.contentEncoding.isEmpty())
        response.headers.append(qMakePair(QByteArray("Content-Encoding"), behaviour.contentEncoding));

    const bool asked = request.header("Accept-Encoding").contains("gzip");
    bool compress = false;
    switch (behaviour.gzip) {
    case Behaviour::GzipIfAsked: compress = asked; break;
    case Behaviour::GzipOff: compress = false; break;
    // The damaged variants compress even if the client did not ask for gzip.
    default: compress = true; break;
    }
    // The other actions write their own framing or nothing at all, so they need the body as it
    // stands.
    if (behaviour.action != Behaviour::Answer)
        compress = false;
    if (compress) {
        QByteArray gzip = GzipEncoding::compress(response.body);
        if (behaviour.gzip == Behaviour::GzipCorrupt)
            gzip = GzipEncoding::corrupt(gzip);
        else if (behaviour.gzip == Behaviour::GzipTruncated)
            gzip = GzipEncoding::truncate(gzip);
        else if (behaviour.gzip == Behaviour::GzipLyingSize)
            gzip = GzipEncoding::withClaimedSize(gzip, behaviour.claimedSize);
        response.body = gzip;
        response.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    }
    // Covers the service and the compression, but not delayMs, which is waited out later.
    const qint64 ownMicros = own.nsecsElapsed() / 1000;
    {
        QMutexLocker lock(&mutex);
        // The list may have been cleared while the service answered.
        if (clearing == clearings && index < records.size()) {
            RecordedRequest& record = records[index];
            record.soapMethod = learnt.soapMethod;
            record.soapNamespace = learnt.soapNamespace;
            record.soapArguments = learnt.soapArguments;
            record.openedTokens = learnt.openedTokens;
            record.serviceMicros = ownMicros;
        }
    }
    arrived.wakeAll();

    switch (behaviour.action) {
    case Behaviour::Silence:
        // Not settled on purpose: the request stays in flight until the socket is destroyed.
        connection->waiting = true;  // nothing more is read from this connection
        return;
    case Behaviour::Close:
        settle(*connection);
        if (connection->socket)
            connection->socket->abort();
        return;
    case Behaviour::CloseMidAnswer:
        settle(*connection);
        if (connection->socket) {
            connection->waiting = true;
            // Promises 100000 body bytes and sends the 5 of "<?xml". disconnectFromHost then sends
            // what is queued before closing, where abort would discard it.
            connection->socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 100000\r\n\r\n<?xml");
            connection->socket->disconnectFromHost();
        }
        return;
    case Behaviour::EndlessChunked:
        writeEndless(connection, response);
        return;
    case Behaviour::HeaderFlood:
    case Behaviour::GzipBomb:
    case Behaviour::HugeChunkSize:
        writeLiteral(connection, literalAnswer(behaviour, response));
        return;
    case Behaviour::Answer:
        break;
    }
    if (behaviour.lowerCaseHeaderNames)
        response.lowerCaseNames = true;
    if (behaviour.delayMs > 0) {
        connection->waiting = true;
        // The lambda owns copies of the connection and the response. With the context as receiver,
        // the timer is dropped if the server stops first. waiting must be cleared before readFrom,
        // or requests that arrived during the delay would stay in the buffer.
        QTimer::singleShot(behaviour.delayMs, context, [this, connection, response] {
            connection->waiting = false;
            write(connection, response);
            readFrom(connection);
        });
        return;
    }
    write(connection, response);
}

QByteArray LoopbackHttpServer::Private::literalAnswer(const Behaviour& behaviour, const HttpResponse& response)
{
    QByteArray bytes = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
    switch (behaviour.action) {
    case Behaviour::HeaderFlood:
        // A size hint only: a line takes 12 fixed characters plus its number twice, so 24 is
        // enough up to six digits.
        bytes.reserve(behaviour.floodLines * 24 + response.body.size() + 100);
        for (int i = 0; i < behaviour.floodLines; ++i)
            bytes += "X-Flood-" + QByteArray::number(i) + ": " + QByteArray::number(i) + "\r\n";
        bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n" + response.body;
        break;
    case Behaviour::GzipBomb: {
        const QByteArray gzip = GzipEncoding::bomb(behaviour.bombBytes);
        // The length given is that of the compressed bytes, so the message itself is well formed
        // and only its unpacked size is extreme.
        bytes += "Content-Type: application/octet-stream\r\nContent-Encoding: gzip\r\nContent-Length: "
                 + QByteArray::number(gzip.size()) + "\r\n\r\n" + gzip;
        break;
    }
    default:
        // Announces a chunk of 2^64 - 1 bytes, sixteen hex digits f, and follows it with just the
        // response body.
        bytes += "Transfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\n" + response.body;
        break;
    }
    return bytes;
}

void LoopbackHttpServer::Private::writeLiteral(const std::shared_ptr<Connection>& connection, const QByteArray& bytes)
{
    settle(*connection);
    if (!connection->socket)
        return;
    connection->waiting = true;  // nothing more is read from this connection
    connection->socket->write(bytes);
    connection->socket->disconnectFromHost();
}

void LoopbackHttpServer::Private::write(const std::shared_ptr<Connection>& connection, const HttpResponse& response)
{
    settle(*connection);
    if (!connection->socket)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    QByteArray fields;
    for (const auto& header : response.headers)
        fields += header.first + ": " + header.second + "\r\n";
    // Length and connection fields are added here for each answer, so services leave them out of
    // their headers.
    fields += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    fields += "Connection: keep-alive\r\n";
    if (response.lowerCaseNames) {
        QByteArray lowered;
        // Splitting keeps the carriage return on each line, and only the part before the first
        // colon is lowered: "Content-Type: text/XML" becomes "content-type: text/XML". The status
        // line is in head and stays as it is.
        for (const QByteArray& line : fields.split('\n')) {
            if (line.isEmpty())
                continue;
            const int colon = line.indexOf(':');
            lowered += line.left(colon).toLower() + line.mid(colon) + '\n';
        }
        fields = lowered;
    }
    head += fields + "\r\n";
    connection->socket->write(head + response.body);
    quickAck(*connection->socket);
}

void LoopbackHttpServer::Private::writeEndless(const std::shared_ptr<Connection>& connection,
                                               const HttpResponse& response)
{
    settle(*connection);
    if (!connection->socket)
        return;
    connection->waiting = true;  // nothing more is read from this connection
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto& header : response.headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "Transfer-Encoding: chunked\r\nConnection: keep-alive\r\n\r\n";
    connection->socket->write(head);
    // An empty body is replaced by a space, since adding an empty piece would never reach the
    // chunk size and the loop would not end.
    const QByteArray piece = response.body.isEmpty() ? QByteArray(" ") : response.body;
    QByteArray data = piece;
    while (data.size() < kEndlessChunkBytes)
        data += piece;
    // A body of 5000 bytes is repeated four times to 20000, and the chunk starts with that size in
    // hex, "4e20".
    const QByteArray chunk = QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
    const qint64 size = data.size();
    // Tops up the socket's queue until it reaches the mark, then returns; bytesWritten calls it
    // again as the client reads. The connection is captured by shared pointer, so the socket is
    // looked up afresh and may be null.
    const auto feed = [this, connection, chunk, size] {
        QTcpSocket* socket = connection->socket;
        while (socket && socket->state() == QAbstractSocket::ConnectedState
               && socket->bytesToWrite() < kEndlessQueueBytes) {
            {
                QMutexLocker lock(&mutex);
                // The total is shared by all endless answers and counts body bytes without
                // framing. With a limit of 30000 and chunks of 20000, one chunk goes out and the
                // second closes the connection, with no final zero-size chunk.
                if (endlessSent + size > endlessLimit) {
                    // Closing can emit disconnected at once, and its handler closed() takes this
                    // mutex, so holding it here would deadlock.
                    lock.unlock();
                    socket->disconnectFromHost();
                    return;
                }
                endlessSent += size;
            }
            socket->write(chunk);
        }
    };
    QObject::connect(connection->socket, &QTcpSocket::bytesWritten, context, feed);
    // Sends the first chunks right away; later ones follow from the signal.
    feed();
}
