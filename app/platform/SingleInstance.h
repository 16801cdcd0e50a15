#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class DataFolderLock;
class QLocalSocket;
class QSocketNotifier;
class QTimer;

// One running instance per data folder. The lock on the data folder
// (DataFolderLock) decides which process is the instance; the holder
// listens on a local socket "zelto-<key>" in the user's private runtime
// folder (RuntimeFolder; key: hex SHA-1 of the user id and the data
// folder's identity, its device and inode as stat gives them), user-only. Messages are frames of a 4-byte
// big-endian length and UTF-8 text; the receiver answers each with one
// acknowledgement byte.
//
// A process that finds the lock held is a client: it can send messages to
// the holder, and it may wait for the lock (a restart that began while the
// old process was still ending). Whatever happens to the socket, a client
// never becomes the instance while the lock is held. The listener never
// stops on a failed accept, holds at most MaxConnections connections (a
// new one that waits, when there is no room or no descriptor left, closes
// the oldest that has sent nothing whole; a descriptor kept in reserve
// serves one connection when the process has none left) and closes each
// after its time.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxMessageBytes = 64 * 1024;
    // How long a connection may take to send its whole message.
    static constexpr int DefaultReadTimeoutMsecs = 5000;
    static constexpr int MaxConnections = 16;

    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr,
                            int readTimeoutMsecs = DefaultReadTimeoutMsecs);
    ~SingleInstance() override;

    static QString keyFor(uint uid, const QString& dataFolder);
    QString socketPath() const;

    // True when this process holds the lock.
    bool isPrimary() const { return m_primary; }
    // True when another process holds the lock.
    bool isClient() const { return !m_primary; }
    // True while the socket listens.
    bool isListening() const { return m_listenFd >= 0; }

    // Sends the text to the holder of the lock and waits up to
    // `timeoutMsecs` for its acknowledgement; a holder that is still starting
    // and not yet listening is waited for within the same time. False when it
    // was not delivered, or when this process is the holder. `impatient`,
    // when given, is called once if no acknowledgement has come after
    // `patienceMsecs`; the wait goes on.
    bool sendMessage(const QString& message, int timeoutMsecs, int patienceMsecs = 0,
                     const std::function<void()>& impatient = {});
    // The process that took the last message sent (the holder), or -1.
    qint64 holderPid() const { return m_holderPid; }
    // The process that sent the message being delivered (messageReceived),
    // as the kernel knows it; -1 when unknown.
    qint64 senderPid() const { return m_senderPid; }
    // Whether that sender is this program or a process it started
    // (OwnProcesses), judged when its message arrived; true when unknown.
    bool senderIsOwnProcess() const { return m_senderOwn; }

    // Tries the lock once more (its holder may have ended since); true when
    // this process holds it now and listens.
    bool takeOver();

    // Tries the lock until it is taken, `msecs` have passed or `givenUp`
    // says so, running the event loop meanwhile; true when this process
    // holds it now.
    bool waitForLock(int msecs, const std::function<bool()>& givenUp = {});

signals:
    void messageReceived(const QString& message);

private slots:
    void slotAcceptable();

private:
    bool tryLock();
    bool listen();
    void stopListening();
    // Whether a connection waits in the listening socket's queue.
    bool connectionWaits() const;
    // These three run when the process may have no descriptor left. The
    // undefined-behaviour sanitizer's type check then cannot open the pipe
    // it probes memory with, and takes every object for one with an invalid
    // type; it is turned off for them.
    __attribute__((no_sanitize("vptr"))) void adopt(int fd);
    // Answers and hands on the connection's message once all of it is there.
    __attribute__((no_sanitize("vptr"))) void readMessage(QLocalSocket* socket);
    void connectionGone(QLocalSocket* socket);
    __attribute__((no_sanitize("vptr"))) QLocalSocket* oldestIdle() const;

    QString m_key;
    QString m_runtimeFolder;
    DataFolderLock* m_lock = nullptr;
    int m_listenFd = -1;
    // Kept open to be given up for one connection when none is left.
    int m_reserveFd = -1;
    unsigned long long m_socketInode = 0;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_acceptRetry = nullptr;
    int m_acceptFailures = 0;
    QElapsedTimer m_acceptFailureLogged;
    // Open connections, oldest first.
    QList<QLocalSocket*> m_connections;
    bool m_primary = false;
    bool m_closing = false;
    qint64 m_holderPid = -1;
    qint64 m_senderPid = -1;
    bool m_senderOwn = true;
    int m_readTimeoutMsecs;
};
