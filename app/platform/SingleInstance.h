#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QLockFile;
class QTimer;

// One running instance per user and launcher path: a lock file
// "$XDG_RUNTIME_DIR/zelto-<key>.lock" (key: hex SHA-1 of the user id and the
// launcher's real path) and, held by the lock's owner, a local socket beside
// it, user-only. Messages are frames of a 4-byte big-endian length and UTF-8
// text; the receiver answers each with one acknowledgement byte.
//
// A process that finds the lock held is a client: it can send messages to
// the owner. Asked to, it keeps trying the lock on a timer and starts
// listening once it has it (a restart that began while the old process was
// still ending). A lock left by a killed process is taken over, and so is
// its socket file.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultRetryMsecs = 500;
    static constexpr int MaxMessageBytes = 64 * 1024;
    // How long a connection may take to send its whole message.
    static constexpr int DefaultReadTimeoutMsecs = 5000;

    // `key` empty: derived from the user and the launcher's path.
    explicit SingleInstance(const QString& key = QString(), QObject* parent = nullptr,
                            int readTimeoutMsecs = DefaultReadTimeoutMsecs);
    ~SingleInstance() override;

    // The key and the two paths of this user and launcher.
    static QString defaultKey();
    static QString keyFor(uint uid, const QString& launcherPath);
    static QString runtimeFolder();
    QString lockPath() const;
    QString socketPath() const;

    // True when this process holds the lock (and listens).
    bool isPrimary() const { return m_primary; }
    // True when another process holds the lock.
    bool isClient() const { return !m_primary; }

    // Sends the text to the owner of the lock and waits up to `timeoutMsecs`
    // for its acknowledgement; an owner that is still starting and not yet
    // listening is waited for within the same time. False when it was not
    // delivered, or when this process is the owner.
    bool sendMessage(const QString& message, int timeoutMsecs);

    // Tries the lock once more (its owner may have ended since); true when
    // this process holds it now and listens.
    bool takeOver();

    // Keeps trying the lock every `intervalMsecs` until it is taken.
    void retryLock(int intervalMsecs = DefaultRetryMsecs);

signals:
    void messageReceived(const QString& message);
    // The lock was taken by retryLock() and the socket listens.
    void becamePrimary();

private slots:
    void slotNewConnection();
    void slotRetryLock();

private:
    bool tryLock();
    bool listen();
    // Answers and hands on the connection's message once all of it is there.
    void readMessage(QLocalSocket* socket);

    QString m_key;
    QLockFile* m_lock = nullptr;
    QLocalServer* m_server = nullptr;
    QTimer* m_retry = nullptr;
    bool m_primary = false;
    int m_readTimeoutMsecs;
};
