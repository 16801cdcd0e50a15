// The receiving side of the single-instance channel over a real local
// socket: messages are read as their bytes arrive, so a connection that
// sends nothing holds up neither the event loop nor the others.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <atomic>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/DataFolderLock.h"
#include "platform/SingleInstance.h"

namespace {

QByteArray frame(const QByteArray& text, quint32 size)
{
    QByteArray data(4, '\0');
    qToBigEndian<quint32>(size, data.data());
    return data + text;
}

QByteArray frame(const QByteArray& text)
{
    return frame(text, static_cast<quint32>(text.size()));
}

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "app_platform_tests";
            static char* argv[] = { name, nullptr };
            m_app = std::make_unique<QCoreApplication>(argc, argv);
        }
        ASSERT_TRUE(m_runtime.isValid());
        ASSERT_TRUE(m_data.isValid());
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        m_key = m_data.path();
    }

    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_oldRuntime); }

    // A raw client connected to the instance's socket.
    std::unique_ptr<QLocalSocket> connectTo(const SingleInstance& instance)
    {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(instance.socketPath());
        EXPECT_TRUE(socket->waitForConnected(30000));
        return socket;
    }

    static bool waitFor(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, 30000);
    }

    std::unique_ptr<QCoreApplication> m_app;
    QTemporaryDir m_runtime;
    QTemporaryDir m_data;
    QByteArray m_oldRuntime;
    // The data folder, which names the instance.
    QString m_key;
};

TEST_F(SingleInstanceTest, IdleConnectionsHoldUpNeitherTheEventLoopNorOtherMessages)
{
    // Far longer than the waits below: a receiver that read each connection
    // in turn would still be waiting on the first idle one.
    SingleInstance primary(m_key, nullptr, 120000);
    ASSERT_TRUE(primary.isPrimary());
    QSignalSpy received(&primary, &SingleInstance::messageReceived);
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 4; ++i)
        idle.push_back(connectTo(primary));
    auto halfFrame = connectTo(primary);
    halfFrame->write(QByteArray(2, '\0'));
    halfFrame->flush();

    // The real client, from another thread as from another process.
    bool delivered = false;
    qint64 holder = 0;
    std::atomic<bool> done{ false };
    std::thread client([&] {
        SingleInstance second(m_key);
        delivered = second.isClient() && second.sendMessage(QStringLiteral("activate"), 30000);
        holder = second.holderPid();
        done = true;
    });
    // The event loop runs until the client has its acknowledgement.
    const bool arrived = waitFor([&] { return !received.isEmpty(); }) && waitFor([&] { return done.load(); });
    client.join();
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(delivered);
    // The client knows which process took it.
    EXPECT_EQ(holder, QCoreApplication::applicationPid());
    EXPECT_EQ(received.takeFirst().at(0).toString(), QStringLiteral("activate"));

    // A raw one whose frame comes in pieces, and one more in one go.
    auto pieces = connectTo(primary);
    const QByteArray text = QStringLiteral("ventana ñ").toUtf8();
    const QByteArray whole = frame(text);
    pieces->write(whole.left(3));
    pieces->flush();
    pieces->write(whole.mid(3, 4));
    pieces->flush();
    // It stays incomplete while a later one is read whole.
    auto oneGo = connectTo(primary);
    oneGo->write(frame("quit"));
    oneGo->flush();
    ASSERT_TRUE(waitFor([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.takeFirst().at(0).toString(), QStringLiteral("quit"));
    pieces->write(whole.mid(7));
    pieces->flush();
    ASSERT_TRUE(waitFor([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.takeFirst().at(0).toString(), QString::fromUtf8(text));
    // Each is answered with one acknowledgement byte.
    for (QLocalSocket* socket : { pieces.get(), oneGo.get() }) {
        ASSERT_TRUE(waitFor([&] { return socket->bytesAvailable() > 0 || socket->state() != QLocalSocket::ConnectedState; }));
        EXPECT_EQ(socket->read(1), QByteArray(1, 0x06));
    }
    // The idle ones are still open: their time is not up.
    for (const auto& socket : idle)
        EXPECT_EQ(socket->state(), QLocalSocket::ConnectedState);
}

TEST_F(SingleInstanceTest, AConnectionIsClosedAloneWhenItsTimeIsUpOrItsFrameTooLarge)
{
    SingleInstance primary(m_key, nullptr, 300);
    ASSERT_TRUE(primary.isPrimary());
    QSignalSpy received(&primary, &SingleInstance::messageReceived);
    const struct {
        const char* name;
        QByteArray sent;
    } rows[] = {
        { "nothing", QByteArray() },
        { "half a length", QByteArray(2, '\0') },
        { "a length, then silence", frame("", 10) },
        { "half a message", frame("abc", 10) },
        { "a length above the limit", frame("abc", SingleInstance::MaxMessageBytes + 1) },
    };
    std::vector<std::unique_ptr<QLocalSocket>> sockets;
    for (const auto& row : rows) {
        sockets.push_back(connectTo(primary));
        sockets.back()->write(row.sent);
        sockets.back()->flush();
    }
    for (size_t i = 0; i < sockets.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        QLocalSocket* socket = sockets[i].get();
        EXPECT_TRUE(waitFor([socket] { return socket->state() == QLocalSocket::UnconnectedState; }));
        EXPECT_EQ(socket->bytesAvailable(), 0);  // no acknowledgement
    }
    EXPECT_TRUE(received.isEmpty());

    // The instance goes on listening.
    auto late = connectTo(primary);
    late->write(frame("activate"));
    late->flush();
    ASSERT_TRUE(waitFor([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.takeFirst().at(0).toString(), QStringLiteral("activate"));
}

} // namespace

namespace {

// Connections that never send anything are bounded: a new one closes the
// oldest idle one, so a real message still gets through after hundreds.
TEST_F(SingleInstanceTest, IdleConnectionsAreBoundedAndTheOldestMakeRoom)
{
    SingleInstance primary(m_key, nullptr, 120000);
    ASSERT_TRUE(primary.isPrimary());
    QSignalSpy received(&primary, &SingleInstance::messageReceived);
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 300; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(primary.socketPath());
        ASSERT_TRUE(idle.back()->waitForConnected(30000));
        QCoreApplication::processEvents();
    }
    auto connected = [&] {
        return std::count_if(idle.begin(), idle.end(), [](const std::unique_ptr<QLocalSocket>& socket) {
            return socket->state() == QLocalSocket::ConnectedState;
        });
    };
    ASSERT_TRUE(waitFor([&] { return connected() <= SingleInstance::MaxConnections; })) << connected();
    // The newest are the ones kept.
    EXPECT_EQ(idle.back()->state(), QLocalSocket::ConnectedState);
    EXPECT_NE(idle.front()->state(), QLocalSocket::ConnectedState);

    bool delivered = false;
    std::atomic<bool> done{ false };
    std::thread client([&] {
        SingleInstance second(m_key);
        delivered = second.isClient() && second.sendMessage(QStringLiteral("activate"), 30000);
        done = true;
    });
    const bool arrived = waitFor([&] { return !received.isEmpty(); }) && waitFor([&] { return done.load(); });
    client.join();
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(primary.isListening());
}

// A connection the instance has just taken, whose message is still on its
// way, stays when no descriptor is left: accept then fails whether or not
// another connection waits, and room is made only for one that does.
TEST_F(SingleInstanceTest, AConnectionJustTakenStaysWhenNoDescriptorIsLeft)
{
    SingleInstance primary(m_key, nullptr, 120000);
    ASSERT_TRUE(primary.isPrimary());
    QSignalSpy received(&primary, &SingleInstance::messageReceived);
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(primary.socketPath());
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof address.sun_path);
    memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // One descriptor number left to this process: the one the connection
    // takes. The limit is put back whatever happens.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    struct Restore {
        rlimit limit;
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore { before };
    const rlimit low { static_cast<rlim_t>(lowestFree) + 1, before.rlim_max };
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const bool taken = waitFor([&] { return ::fcntl(lowestFree, F_GETFD) != -1; });
    ::setrlimit(RLIMIT_NOFILE, &before);
    ASSERT_TRUE(taken) << "the connection was not kept";

    const QByteArray message = frame("activate");
    ASSERT_EQ(::send(client, message.constData(), static_cast<size_t>(message.size()), MSG_NOSIGNAL), message.size());
    EXPECT_TRUE(waitFor([&] { return !received.isEmpty(); }));
    char ack = 0;
    EXPECT_TRUE(waitFor([&] { return ::recv(client, &ack, 1, MSG_DONTWAIT) == 1; }));
    EXPECT_EQ(ack, 0x06);
    ::close(client);
}

// The lock of the data folder decides, not the socket: with the socket file
// gone, and through another spelling of the folder's path, a second
// instance stays a client, and cannot take over until the first has ended.
TEST_F(SingleInstanceTest, TheLockOfTheDataFolderDecidesWhateverHappensToTheSocket)
{
    QTemporaryDir links;
    ASSERT_TRUE(links.isValid());
    const QString linked = links.filePath("data");
    ASSERT_TRUE(QFile::link(m_key, linked));

    auto primary = std::make_unique<SingleInstance>(m_key);
    ASSERT_TRUE(primary->isPrimary());
    ASSERT_TRUE(QFile::remove(primary->socketPath()));
    for (const QString& folder : { m_key, linked, m_key + "/." }) {
        SCOPED_TRACE(folder.toStdString());
        SingleInstance second(folder);
        EXPECT_TRUE(second.isClient());
        EXPECT_EQ(second.socketPath(), primary->socketPath());
        EXPECT_FALSE(second.sendMessage(QStringLiteral("activate"), 300));
        EXPECT_FALSE(second.takeOver());
        EXPECT_FALSE(second.waitForLock(300));
    }
    primary.reset();
    SingleInstance next(linked);
    EXPECT_TRUE(next.isPrimary());
    EXPECT_TRUE(next.isListening());
}

// The same data folder reached through a bind mount (another path, the
// same folder) finds the running instance: the socket's name follows the
// folder, not its path, and its lock is seen held there too.
TEST_F(SingleInstanceTest, TheSameFolderThroughABindMountFindsTheInstance)
{
    QTemporaryDir mounts;
    ASSERT_TRUE(mounts.isValid());
    const QString bound = mounts.filePath("data");
    ASSERT_TRUE(QDir().mkpath(bound));
    if (::mount(QFile::encodeName(m_key).constData(), QFile::encodeName(bound).constData(), nullptr, MS_BIND,
                nullptr) != 0)
        GTEST_SKIP() << "this system lets no test bind-mount a folder: " << std::strerror(errno);
    struct Unmount {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{bound};

    SingleInstance primary(m_key);
    ASSERT_TRUE(primary.isPrimary());
    QSignalSpy received(&primary, &SingleInstance::messageReceived);
    EXPECT_TRUE(DataFolderLock::isHeld(bound));
    SingleInstance second(bound);
    EXPECT_TRUE(second.isClient());
    EXPECT_EQ(second.socketPath().toStdString(), primary.socketPath().toStdString());
    std::atomic<bool> delivered{false};
    std::atomic<bool> sent{false};
    // The instance answers from this thread's event loop.
    std::thread sender([&] {
        delivered = second.sendMessage(QStringLiteral("activate"), 30000);
        sent = true;
    });
    EXPECT_TRUE(waitFor([&] { return sent.load(); }));
    sender.join();
    EXPECT_TRUE(delivered);
    EXPECT_EQ(1, received.count());
}

// Whether an instance runs is asked of the lock with a shared request that
// is let go at once: a start taking the lock meanwhile waits for that
// moment, not for good, and finds an exclusive holder at once.
TEST_F(SingleInstanceTest, AskingWhetherTheLockIsHeldKeepsNoStartFromTakingIt)
{
    const QByteArray folder = QFile::encodeName(m_key);
    EXPECT_FALSE(DataFolderLock::isHeld(m_key));
    {
        // One asking, caught in the middle of its question.
        const int asking = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(asking, 0);
        ASSERT_EQ(0, ::flock(asking, LOCK_SH | LOCK_NB));
        EXPECT_FALSE(DataFolderLock::isHeld(m_key));
        std::thread answered([asking] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::close(asking);
        });
        DataFolderLock lock(m_key);
        EXPECT_TRUE(lock.tryLock());
        answered.join();
        EXPECT_TRUE(DataFolderLock::isHeld(m_key));
        EXPECT_TRUE(DataFolderLock::isHeldBy(m_key, ::getpid()));
        DataFolderLock second(m_key);
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(second.tryLock());
        EXPECT_FALSE(second.isUnavailable());
        EXPECT_LT(timer.elapsed(), 2000) << "an exclusive holder is seen at once";
    }
    EXPECT_FALSE(DataFolderLock::isHeld(m_key));
    EXPECT_FALSE(DataFolderLock::isHeldBy(m_key, ::getpid()));
}

} // namespace
