#include "platform/SingleInstance.h"

#include "log/AppLog.h"
#include "platform/DataFolderLock.h"
#include "platform/OwnProcesses.h"
#include "platform/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kAck = 0x06;
// Set on a connection once its message is read.
constexpr char kAnswered[] = "zeltoAnswered";
// After a failed accept (no file descriptor left, no memory), the next try.
constexpr int kAcceptRetryMsecs = 200;
constexpr int kLockPollMsecs = 100;
constexpr qint64 kAcceptFailureLogMsecs = 60000;

AppLogger* log() { return AppLog::instance()->system(); }

QByteArray frame(const QString& message)
{
    const QByteArray text = message.toUtf8();
    QByteArray data(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(text.size()), data.data());
    return data + text;
}

QString realFolder(const QString& folder)
{
    const QString real = QFileInfo(folder).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : real;
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent, int readTimeoutMsecs)
    : QObject(parent)
    , m_key(keyFor(::getuid(), realFolder(dataFolder)))
    , m_readTimeoutMsecs(readTimeoutMsecs)
{
    QString why;
    m_runtimeFolder = RuntimeFolder::path(&why);
    if (m_runtimeFolder.isEmpty())
        log()->error(QStringLiteral("Single instance: no private runtime folder (%1); other starts cannot reach this one").arg(why));
    else if (!why.isEmpty())
        log()->warn(QStringLiteral("Single instance: %1using %2").arg(why, m_runtimeFolder));
    m_lock = new DataFolderLock(realFolder(dataFolder));
    m_acceptRetry = new QTimer(this);
    m_acceptRetry->setSingleShot(true);
    connect(m_acceptRetry, &QTimer::timeout, this, [this] {
        if (m_notifier)
            m_notifier->setEnabled(true);
    });
    if (tryLock())
        listen();
}

SingleInstance::~SingleInstance()
{
    m_closing = true;
    qDeleteAll(m_connections);
    m_connections.clear();
    stopListening();
    delete m_lock;
}

QString SingleInstance::keyFor(uint uid, const QString& dataFolder)
{
    // The folder's identity, not its path: the same folder reached through
    // a bind mount or another link finds the same instance.
    struct stat info {};
    const QByteArray identity = ::stat(QFile::encodeName(dataFolder).constData(), &info) == 0
        ? "inode " + QByteArray::number(qulonglong(info.st_dev)) + ':' + QByteArray::number(qulonglong(info.st_ino))
        : dataFolder.toUtf8();
    const QByteArray material = QByteArray::number(uid) + '\n' + identity;
    return QString::fromLatin1(QCryptographicHash::hash(material, QCryptographicHash::Sha1).toHex());
}

QString SingleInstance::socketPath() const
{
    if (m_runtimeFolder.isEmpty())
        return QString();
    return m_runtimeFolder + QStringLiteral("/zelto-") + m_key;
}

bool SingleInstance::tryLock()
{
    if (m_lock->tryLock()) {
        m_primary = true;
        return true;
    }
    if (m_lock->isUnavailable()) {
        // Nothing to keep apart: the folder cannot be had at all, and the
        // start is not refused for it.
        log()->error(QStringLiteral("Single instance: the data folder cannot be locked (%1); running without the lock")
                         .arg(m_lock->errorString()));
        m_primary = true;
        return true;
    }
    return false;
}

bool SingleInstance::listen()
{
    const QString path = socketPath();
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (static_cast<size_t>(native.size()) >= sizeof address.sun_path) {
        log()->error(QStringLiteral("Single instance: the socket path is too long: %1").arg(path));
        return false;
    }
    std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        log()->error(QStringLiteral("Single instance: unable to listen on %1: %2").arg(path, errnoText(errno)));
        return false;
    }
    // We hold the lock: whatever is at the name was left by a process that
    // held it before (the folder is the user's alone).
    struct stat old {};
    if (::lstat(native.constData(), &old) == 0 && !S_ISDIR(old.st_mode))
        ::unlink(native.constData());
    const mode_t mask = ::umask(0077);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const int bindError = errno;
    ::umask(mask);
    if (!bound || ::listen(fd, SOMAXCONN) != 0) {
        log()->error(QStringLiteral("Single instance: unable to listen on %1: %2")
                         .arg(path, errnoText(bound ? errno : bindError)));
        ::close(fd);
        return false;
    }
    ::chmod(native.constData(), 0600);
    struct stat made {};
    m_socketInode = ::lstat(native.constData(), &made) == 0 ? made.st_ino : 0;
    m_listenFd = fd;
    m_reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::slotAcceptable);
    return true;
}

void SingleInstance::stopListening()
{
    if (m_listenFd < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    if (m_reserveFd >= 0)
        ::close(m_reserveFd);
    m_reserveFd = -1;
    ::close(m_listenFd);
    m_listenFd = -1;
    // Only our own socket: the name may have been taken over since.
    const QByteArray native = QFile::encodeName(socketPath());
    struct stat now {};
    if (::lstat(native.constData(), &now) == 0 && S_ISSOCK(now.st_mode) && now.st_ino == m_socketInode)
        ::unlink(native.constData());
}

bool SingleInstance::takeOver()
{
    if (m_primary)
        return true;
    if (!tryLock())
        return false;
    listen();
    return true;
}

bool SingleInstance::waitForLock(int msecs, const std::function<bool()>& givenUp)
{
    const QDeadlineTimer deadline(msecs);
    while (!takeOver()) {
        if (deadline.hasExpired() || (givenUp && givenUp()))
            return false;
        QEventLoop loop;
        QTimer::singleShot(kLockPollMsecs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool SingleInstance::sendMessage(const QString& message, int timeoutMsecs, int patienceMsecs,
                                 const std::function<void()>& impatient)
{
    if (m_primary || socketPath().isEmpty())
        return false;
    const QDeadlineTimer deadline(timeoutMsecs);
    QDeadlineTimer patience(impatient ? QDeadlineTimer(patienceMsecs) : QDeadlineTimer(QDeadlineTimer::Forever));
    // Each wait lasts to the deadline, or to the end of the patience, which
    // is told once.
    auto nextWait = [&]() -> int {
        if (!patience.isForever() && patience.hasExpired()) {
            impatient();
            patience = QDeadlineTimer(QDeadlineTimer::Forever);
        }
        const qint64 left = patience.isForever() ? deadline.remainingTime()
                                                 : qMin(deadline.remainingTime(), patience.remainingTime());
        return static_cast<int>(qMax<qint64>(0, left));
    };
    QLocalSocket socket;
    // The holder may not listen yet while it starts.
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(nextWait()))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    // Who answers: the kernel knows the listening process.
    ucred peer {};
    socklen_t size = sizeof peer;
    if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0)
        m_holderPid = peer.pid;
    socket.write(frame(message));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(nextWait())
            && (deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState))
            return false;
    }
    // A holder that ends meanwhile closes the connection: no waiting on.
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(nextWait())
            && (deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState))
            return false;
    }
    char ack = 0;
    return socket.read(&ack, 1) == 1 && ack == kAck;
}

QLocalSocket* SingleInstance::oldestIdle() const
{
    for (QLocalSocket* socket : m_connections) {
        if (!socket->property(kAnswered).toBool())
            return socket;
    }
    return nullptr;
}

bool SingleInstance::connectionWaits() const
{
    pollfd listening { m_listenFd, POLLIN, 0 };
    int ready;
    while ((ready = ::poll(&listening, 1, 0)) < 0 && errno == EINTR) {
    }
    return ready > 0 && (listening.revents & POLLIN);
}

void SingleInstance::slotAcceptable()
{
    for (;;) {
        // Room is made only for a connection that waits: without a free
        // descriptor accept fails before it looks at the queue, and the
        // connection just taken, whose message may not be there yet, would
        // be the one to go.
        if (!connectionWaits())
            return;
        if (m_connections.size() >= MaxConnections) {
            // The oldest that has not sent its message makes room; when all
            // have, the next waits until one of them is gone.
            QLocalSocket* oldest = oldestIdle();
            if (!oldest) {
                m_notifier->setEnabled(false);
                return;
            }
            delete oldest;
        }
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            adopt(fd);
            continue;
        }
        const int error = errno;
        if (error == EINTR || error == ECONNABORTED)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK)
            return;
        // No descriptor or memory left: an idle connection gives its own
        // up, else the connection waits in the queue. The socket goes on
        // listening either way.
        // Told once a minute at most: a flood of connections would flood
        // the log.
        ++m_acceptFailures;
        if (!m_acceptFailureLogged.isValid() || m_acceptFailureLogged.hasExpired(kAcceptFailureLogMsecs)) {
            log()->warn(QStringLiteral("Single instance: unable to accept a connection (%1), %2 time(s) since the last "
                                       "such line; the socket goes on listening")
                            .arg(errnoText(error))
                            .arg(m_acceptFailures));
            m_acceptFailures = 0;
            m_acceptFailureLogged.start();
        }
        if (QLocalSocket* oldest = oldestIdle()) {
            delete oldest;
            continue;
        }
        // The descriptor kept for this: one connection is served even when
        // the process has no other left.
        if (m_reserveFd >= 0) {
            ::close(m_reserveFd);
            m_reserveFd = -1;
            continue;
        }
        m_notifier->setEnabled(false);
        m_acceptRetry->start(kAcceptRetryMsecs);
        return;
    }
}

void SingleInstance::adopt(int fd)
{
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(fd);
        delete socket;
        return;
    }
    m_connections.append(socket);
    // Each connection is read as its bytes arrive: one that sends nothing
    // holds up neither the window nor the other connections, and is closed
    // alone when its time is up.
    auto* limit = new QTimer(socket);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, socket, [socket] {
        if (!socket->property(kAnswered).toBool())
            log()->warn(QStringLiteral("Single instance: closed a connection that sent no whole message in time"));
        socket->abort();
        socket->deleteLater();
    });
    connect(socket, &QObject::destroyed, this, [this, socket] { connectionGone(socket); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    limit->start(m_readTimeoutMsecs);
    // What the client sent before it was accepted is read now, not at the
    // next turn of the event loop: an accept that needs room must not take
    // this connection for an idle one.
    socket->waitForReadyRead(0);
    readMessage(socket);
}

void SingleInstance::connectionGone(QLocalSocket* socket)
{
    m_connections.removeOne(socket);
    if (m_reserveFd < 0 && !m_closing)
        m_reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (!m_closing && m_notifier && !m_notifier->isEnabled() && !m_acceptRetry->isActive())
        m_notifier->setEnabled(true);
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
    // The sender is looked at while it waits for the answer: once answered
    // it may end, and a process that has ended shows nothing of itself.
    ucred sender {};
    socklen_t senderSize = sizeof sender;
    m_senderPid = getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &sender,
                             &senderSize) == 0 ? sender.pid : -1;
    m_senderOwn = OwnProcesses::isOwn(m_senderPid);
    socket->write(&kAck, 1);
    // Written before the connection closes; the socket goes once it has.
    socket->disconnectFromServer();
    emit messageReceived(QString::fromUtf8(text));
    m_senderPid = -1;
    m_senderOwn = true;
}
