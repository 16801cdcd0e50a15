#include "UpdateServerStandIn.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

const QByteArray kBasePath = QByteArrayLiteral("/zd/update/");

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

class TlsListener : public QTcpServer
{
public:
    TlsListener(UpdateServerStandIn::Private* owner)
        : m_owner(owner)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    UpdateServerStandIn::Private* m_owner;
};

} // namespace

struct UpdateServerStandIn::Private
{
    QSslCertificate certificate;
    QSslKey key;
    QThread thread;
    QObject* context = nullptr;  // lives on the server thread
    TlsListener* listener = nullptr;
    quint16 port = 0;

    mutable QMutex mutex;
    QMap<QString, QByteArray> files;
    QMap<QString, Behaviour> behaviours;
    QStringList requests;

    void serve(QSslSocket* socket);
    void answer(QSslSocket* socket, const QByteArray& head);
};

void TlsListener::incomingConnection(qintptr descriptor)
{
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    m_owner->serve(socket);
}

void UpdateServerStandIn::Private::serve(QSslSocket* socket)
{
    socket->setLocalCertificate(certificate);
    socket->setPrivateKey(key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const int end = buffer->indexOf("\r\n\r\n");
        if (end < 0 || socket->property("answered").toBool())
            return;
        socket->setProperty("answered", true);
        answer(socket, buffer->left(end));
    });
    QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), socket,
                     [socket](const QList<QSslError>&) { socket->abort(); });
    socket->startServerEncryption();
}

void UpdateServerStandIn::Private::answer(QSslSocket* socket, const QByteArray& head)
{
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray target = requestLine.value(1);
    const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    QString relative;
    bool known = false;
    Behaviour behaviour;
    QByteArray body;
    {
        QMutexLocker lock(&mutex);
        if (path.startsWith(kBasePath))
            relative = QUrl::fromPercentEncoding(path.mid(kBasePath.size()));
        requests << relative;
        known = path.startsWith(kBasePath) && files.contains(relative);
        body = files.value(relative);
        behaviour = behaviours.value(relative);
    }
    if (behaviour.silence)
        return;
    int status = behaviour.status ? behaviour.status : (known ? 200 : 404);
    if (behaviour.body)
        body = *behaviour.body;
    else if (status == 404 && !known)
        body = "not found";
    if (behaviour.corrupt && !body.isEmpty()) {
        for (int i = body.size() / 2; i < qMin(body.size(), body.size() / 2 + 8); ++i)
            body[i] = char(body[i] ^ 0x5A);
    }
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + " " + reasonPhrase(status) + "\r\n";
    if (!behaviour.location.isEmpty())
        response += "Location: " + behaviour.location + "\r\n";
    response += "Content-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n";
    response += behaviour.truncate ? body.left(body.size() / 2) : body;
    QPointer<QSslSocket> guarded(socket);
    auto send = [guarded, response] {
        if (!guarded)
            return;
        guarded->write(response);
        guarded->disconnectFromHost();
    };
    if (behaviour.delayMs > 0)
        QTimer::singleShot(behaviour.delayMs, socket, send);
    else
        send();
}

UpdateServerStandIn::UpdateServerStandIn(const QSslCertificate& certificate, const QSslKey& key)
    : d(new Private)
{
    d->certificate = certificate;
    d->key = key;
}

UpdateServerStandIn::~UpdateServerStandIn()
{
    stop();
}

bool UpdateServerStandIn::start(quint16 port)
{
    if (d->thread.isRunning())
        return true;
    d->context = new QObject;
    d->context->moveToThread(&d->thread);
    d->thread.start();
    bool listening = false;
    QMetaObject::invokeMethod(
        d->context,
        [this, port, &listening] {
            d->listener = new TlsListener(d.get());
            d->listener->setParent(d->context);
            listening = d->listener->listen(QHostAddress::LocalHost, port);
            d->port = d->listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
    if (!listening)
        stop();
    return listening;
}

void UpdateServerStandIn::stop()
{
    if (!d->thread.isRunning())
        return;
    QMetaObject::invokeMethod(
        d->context,
        [this] {
            delete d->context;
            d->context = nullptr;
            d->listener = nullptr;
        },
        Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
}

quint16 UpdateServerStandIn::port() const
{
    return d->port;
}

QString UpdateServerStandIn::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(d->port).arg(QString::fromLatin1(kBasePath));
}

void UpdateServerStandIn::publish(const QString& relativePath, const QByteArray& bytes)
{
    QMutexLocker lock(&d->mutex);
    d->files.insert(relativePath, bytes);
}

void UpdateServerStandIn::unpublish(const QString& relativePath)
{
    QMutexLocker lock(&d->mutex);
    d->files.remove(relativePath);
}

void UpdateServerStandIn::clear()
{
    QMutexLocker lock(&d->mutex);
    d->files.clear();
}

void UpdateServerStandIn::setBehaviour(const QString& relativePath, const Behaviour& behaviour)
{
    QMutexLocker lock(&d->mutex);
    d->behaviours.insert(relativePath, behaviour);
}

void UpdateServerStandIn::clearBehaviours()
{
    QMutexLocker lock(&d->mutex);
    d->behaviours.clear();
}

QStringList UpdateServerStandIn::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests;
}

void UpdateServerStandIn::clearRequests()
{
    QMutexLocker lock(&d->mutex);
    d->requests.clear();
}
