#include "platform/SingleInstance.h"

#include "log/AppLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <climits>
#include <unistd.h>

namespace {

constexpr char kAck = 0x06;
// Set on a connection once its message is read.
constexpr char kAnswered[] = "zeltoAnswered";

AppLogger* log() { return AppLog::instance()->system(); }

QString launcherRealPath()
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return exe.isEmpty() ? QCoreApplication::applicationFilePath() : exe;
}

QByteArray frame(const QString& message)
{
    const QByteArray text = message.toUtf8();
    QByteArray data(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(text.size()), data.data());
    return data + text;
}

bool readExactly(QLocalSocket& socket, QByteArray& out, qint64 size, const QDeadlineTimer& deadline)
{
    out.clear();
    while (out.size() < size) {
        if (socket.bytesAvailable() == 0
            && !socket.waitForReadyRead(static_cast<int>(qMax<qint64>(0, deadline.remainingTime()))))
            return false;
        out += socket.read(size - out.size());
    }
    return true;
}

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent, int readTimeoutMsecs)
    : QObject(parent)
    , m_key(key.isEmpty() ? defaultKey() : key)
    , m_readTimeoutMsecs(readTimeoutMsecs)
{
    m_lock = new QLockFile(lockPath());
    // Held as long as the instance runs: only a dead owner makes it stale.
    m_lock->setStaleLockTime(0);
    if (tryLock())
        listen();
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    delete m_lock;
}

QString SingleInstance::defaultKey()
{
    return keyFor(getuid(), launcherRealPath());
}

QString SingleInstance::keyFor(uint uid, const QString& launcherPath)
{
    const QByteArray material = QByteArray::number(uid) + '\n' + launcherPath.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(material, QCryptographicHash::Sha1).toHex());
}

QString SingleInstance::runtimeFolder()
{
    // Qt checks that $XDG_RUNTIME_DIR belongs to the user and is private, and
    // falls back to a private folder of its own.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

QString SingleInstance::lockPath() const
{
    return runtimeFolder() + QStringLiteral("/zelto-") + m_key + QStringLiteral(".lock");
}

QString SingleInstance::socketPath() const
{
    return runtimeFolder() + QStringLiteral("/zelto-") + m_key;
}

bool SingleInstance::tryLock()
{
    if (m_lock->tryLock(0)) {
        // Made with the default mode: the user's only.
        QFile::setPermissions(lockPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_primary = true;
        return true;
    }
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        break;   // another process holds it
    case QLockFile::PermissionError:
        log()->error("Single instance: no permission to create the lock file %1", lockPath());
        break;
    default:
        log()->error("Single instance: unable to create the lock file %1", lockPath());
        break;
    }
    return false;
}

bool SingleInstance::listen()
{
    const QString path = socketPath();
    // We hold the lock: a socket file there was left by a process that died.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        log()->error("Single instance: unable to listen on %1", path + QStringLiteral(": ") + m_server->errorString());
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::slotNewConnection);
    return true;
}

bool SingleInstance::takeOver()
{
    if (m_primary)
        return true;
    if (!tryLock())
        return false;
    if (m_retry)
        m_retry->stop();
    listen();
    return true;
}

void SingleInstance::retryLock(int intervalMsecs)
{
    if (m_primary)
        return;
    if (!m_retry) {
        m_retry = new QTimer(this);
        connect(m_retry, &QTimer::timeout, this, &SingleInstance::slotRetryLock);
    }
    m_retry->start(intervalMsecs);
}

void SingleInstance::slotRetryLock()
{
    if (!tryLock())
        return;
    m_retry->stop();
    listen();
    log()->info("Single instance: lock taken over, now listening for other starts");
    emit becamePrimary();
}

bool SingleInstance::sendMessage(const QString& message, int timeoutMsecs)
{
    if (m_primary)
        return false;
    const QDeadlineTimer deadline(timeoutMsecs);
    QLocalSocket socket;
    // The owner may hold the lock but not listen yet while it starts.
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(static_cast<int>(qMax<qint64>(0, deadline.remainingTime()))))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    socket.write(frame(message));
    if (!socket.waitForBytesWritten(static_cast<int>(qMax<qint64>(0, deadline.remainingTime()))))
        return false;
    QByteArray ack;
    return readExactly(socket, ack, 1, deadline) && ack.at(0) == kAck;
}

void SingleInstance::slotNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Each connection is read as its bytes arrive: one that sends
        // nothing holds up neither the window nor the other connections,
        // and is closed alone when its time is up.
        auto* limit = new QTimer(socket);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, socket, [socket] {
            if (!socket->property(kAnswered).toBool())
                log()->warn(QStringLiteral("Single instance: closed a connection that sent no whole message in time"));
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        limit->start(m_readTimeoutMsecs);
        readMessage(socket);
    }
}

void SingleInstance::readMessage(QLocalSocket* socket)
{
    if (socket->property(kAnswered).toBool() || socket->bytesAvailable() < 4)
        return;
    const QByteArray header = socket->peek(4);
    const quint32 size = qFromBigEndian<quint32>(header.constData());
    if (size > static_cast<quint32>(MaxMessageBytes)) {
        log()->warn("Single instance: refused a message of %1 bytes", static_cast<int>(qMin<quint32>(size, INT_MAX)));
        socket->setProperty(kAnswered, true);
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (socket->bytesAvailable() < 4 + static_cast<qint64>(size))
        return;
    socket->skip(4);
    const QByteArray text = socket->read(size);
    socket->setProperty(kAnswered, true);
    socket->write(&kAck, 1);
    // Written before the connection closes; the socket goes once it has.
    socket->disconnectFromServer();
    emit messageReceived(QString::fromUtf8(text));
}
