// The receiving side of the single-instance channel over a real local
// socket: messages are read as their bytes arrive, so a connection that
// sends nothing holds up neither the event loop nor the others.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <memory>
#include <thread>

#include <unistd.h>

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
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        m_key = QStringLiteral("test-%1-%2").arg(getpid()).arg(++s_count);
    }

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
    QString m_key;
    static int s_count;
};

int SingleInstanceTest::s_count = 0;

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
    std::atomic<bool> done{ false };
    std::thread client([&] {
        SingleInstance second(m_key);
        delivered = second.isClient() && second.sendMessage(QStringLiteral("activate"), 30000);
        done = true;
    });
    // The event loop runs until the client has its acknowledgement.
    const bool arrived = waitFor([&] { return !received.isEmpty(); }) && waitFor([&] { return done.load(); });
    client.join();
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(delivered);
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
