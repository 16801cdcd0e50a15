// Replies read through ReplyBodyReader: a body up to the cap arrives whole,
// whatever its framing; one past it, announced or endless, is refused while
// it arrives and its connection closed at once.

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

#include "LoopbackHttpServer.h"
#include "services/NetworkAccess.h"
#include "services/ReplyBodyReader.h"
#include "WaitUntil.h"

namespace {

const int WaitMs = 30000;

TEST(ReplyBodyReader, KeepsTheBodyUpToTheCapAndRefusesMoreWhateverItsFraming)
{
    const qint64 cap = 100000;
    const qint64 plenty = 64 * 1024 * 1024;
    const auto answer = [](qint64 size, Behaviour::Action action = Behaviour::Answer) {
        Behaviour behaviour;
        behaviour.httpStatus = 200;
        behaviour.gzip = Behaviour::GzipOff;
        behaviour.body = QByteArray(size, 'x');
        behaviour.action = action;
        return behaviour;
    };
    const struct {
        const char* name;
        Behaviour behaviour;
        bool refused;
    } rows[] = {
        { "one byte", answer(1), false },
        { "at the cap", answer(cap), false },
        { "one byte past the cap", answer(cap + 1), true },
        { "far past the cap", answer(40 * cap), true },
        { "endless, chunked", answer(1000, Behaviour::EndlessChunked), true },
    };
    LoopbackHttpServer server;
    server.setEndlessLimitBytes(4 * plenty);
    ASSERT_TRUE(server.start());
    // Qt's own replies, and those of the program's manager.
    for (const bool program : {false, true})
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (program ? " (NetworkAccess)" : " (Qt)"));
        server.queueBehaviour(row.behaviour);
        const qint64 sentBefore = server.endlessBytesSent();
        // A manager of its own: its connection ends with it.
        std::unique_ptr<QNetworkAccessManager> owned(program ? new NetworkAccess : new QNetworkAccessManager);
        QNetworkAccessManager& manager = *owned;
        QNetworkReply* reply = ReplyBodyReader::get(
            &manager, QNetworkRequest(QUrl(QStringLiteral("http://%1/x").arg(server.hostAndPort()))), cap);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        ASSERT_TRUE(finished.wait(WaitMs));
        const QByteArray body = ReplyBodyReader::takeBody(reply);
        EXPECT_EQ(row.refused, ReplyBodyReader::isTooLarge(reply));
        if (row.refused) {
            EXPECT_TRUE(body.isEmpty());
            EXPECT_EQ(QNetworkReply::OperationCanceledError, reply->error());
        } else {
            EXPECT_EQ(row.behaviour.body, body);
            EXPECT_EQ(QNetworkReply::NoError, reply->error());
        }
        EXPECT_LT(server.endlessBytesSent() - sentBefore, plenty);
        if (row.behaviour.action == Behaviour::EndlessChunked) {
            // The client closes a connection it stopped reading at once. (One
            // whose answer came whole may stay open for the next request.)
            EXPECT_TRUE(waitUntil([&server] { return server.openConnectionCount() == 0; }));
            EXPECT_LT(server.endlessBytesSent() - sentBefore, plenty);
        }
        delete reply;
    }
}

}  // namespace
