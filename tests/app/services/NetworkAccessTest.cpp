// Hostile answers through the program's real request paths, against the
// stand-in server on loopback: a gzip bomb with its Content-Length, a flood
// of header lines and a chunk size that is no number. Each must be refused
// quickly and cheaply, with the GUI thread never held up.

#include <QDirIterator>
#include <QFile>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "AddressSpaceHeld.h"
#include "EnvironmentValue.h"
#include "GuiThreadWatch.h"
#include "GzipEncoding.h"
#include "LoopbackHttpServer.h"
#include "core/TestingSettings.h"
#include "services/NetworkAccess.h"
#include "services/PageNetworkAccess.h"
#include "services/ProxyManagerPAC.h"
#include "services/QtSoapHttpTransport.h"
#include "services/QtSoapMessage.h"
#include "services/ReplyBodyReader.h"

namespace {

// The address sanitizer's red zones and quarantine grow the memory a cap
// allows several times over: the memory bound holds in a plain build only.
#if defined(__SANITIZE_ADDRESS__)
constexpr long long kMemoryGrowthBound = 1024LL * 1024 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr long long kMemoryGrowthBound = 1024LL * 1024 * 1024;
#else
constexpr long long kMemoryGrowthBound = 200LL * 1024 * 1024;
#endif
#else
constexpr long long kMemoryGrowthBound = 200LL * 1024 * 1024;
#endif

// One caller of the program: starts its request at `address` and reports,
// once it has ended, whether it came to a usable answer.
struct Caller {
    const char* name;
    // The time the caller gives its request.
    int timeoutMs;
    std::function<void(const QUrl& address, std::function<void(bool usable)> done)> start;
};

// A plain download as covers, style sheets and sounds make it: a reply of
// the program's manager, its body read by ReplyBodyReader under a cap, and
// given up by the caller's own timer.
void plainDownload(NetworkAccess* access, const QUrl& address, int timeoutMs, std::function<void(bool)> done)
{
    QNetworkReply* reply = ReplyBodyReader::get(access, QNetworkRequest(address), 2 * 1024 * 1024);
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    timer->start(timeoutMs);
    QObject::connect(reply, &QNetworkReply::finished, [reply, done] {
        reply->deleteLater();
        const QByteArray body = ReplyBodyReader::takeBody(reply);
        done(reply->error() == QNetworkReply::NoError && !ReplyBodyReader::isTooLarge(reply));
    });
}

struct Hostile {
    const char* name;
    Behaviour behaviour;
    // Whether the GUI thread is watched.
    bool guiThreadFree;
};

Behaviour hostile(Behaviour::Action action)
{
    Behaviour behaviour;
    behaviour.action = action;
    behaviour.body = "<x/>";
    return behaviour;
}

// Run in a process of its own: with the address space held to what it is
// (as a user's `ulimit -v` may), requests made at once, whose threads
// cannot all start, fail as network errors, and once room is back the
// next request is answered. Exits 0 when both hold.
void requestsWithNoRoomForThreads(LoopbackHttpServer& server)
{
    NetworkAccess access;
    const QUrl address(QStringLiteral("http://%1/page").arg(server.hostAndPort()));
    // Each of `count` requests made at once; how many failed, -1 if any
    // did not end.
    auto fetch = [&](int count) {
        std::vector<QNetworkReply*> replies;
        for (int i = 0; i < count; ++i)
            replies.push_back(access.get(QNetworkRequest(address)));
        const bool ended = QTest::qWaitFor(
            [&] { return std::all_of(replies.begin(), replies.end(), [](QNetworkReply* r) { return r->isFinished(); }); },
            60000);
        int failed = 0;
        for (QNetworkReply* reply : replies) {
            failed += reply->error() != QNetworkReply::NoError ? 1 : 0;
            delete reply;
        }
        return ended ? failed : -1;
    };
    if (fetch(1) != 0)
        std::exit(2);
    AddressSpaceHeld held(2 * 1024 * 1024);
    if (!held.held())
        std::exit(3);
    const int failed = fetch(32);
    held.release();
    if (failed <= 0)
        std::exit(5);
    if (fetch(1) != 0)
        std::exit(6);
    std::exit(0);
}

class NetworkAccessHostile : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }
    void TearDown() override { server.stop(); }

    // Online, so that every caller reaches the server.
    const EnvironmentValue forcedOnline { "ZELTO_FORCE_ONLINE", "1" };
    LoopbackHttpServer server;
};

TEST_F(NetworkAccessHostile, EveryCallerRefusesBombsFloodsAndBrokenChunksQuicklyAndCheaply)
{
    NetworkAccess access;
    QtSoapHttpTransport transport;
    const int soapTimeoutMs = TestingSettings::instance()->timeoutMsecs();
    std::function<void(bool)> soapDone;
    QObject::connect(&transport, qOverload<const QtSoapMessage&>(&QtSoapHttpTransport::responseReady),
                     [&soapDone](const QtSoapMessage& message) {
                         if (soapDone)
                             soapDone(!message.isFault());
                     });

    const std::vector<Caller> callers{
        { "plain download (covers, style sheets, sounds)", 2 * soapTimeoutMs,
          [&access](const QUrl& address, std::function<void(bool)> done) {
              plainDownload(&access, address, 20000, done);
          } },
        { "web-service call", soapTimeoutMs,
          [&](const QUrl& address, std::function<void(bool)> done) {
              soapDone = done;
              transport.setHost(address.host(), false, address.port());
              QtSoapMessage message;
              message.setMethod(QStringLiteral("ping"), QStringLiteral("urn:x"));
              transport.submitRequest(message, address.path());
              // The client gives the call up at its time-out.
              QNetworkReply* reply = transport.networkReply();
              QTimer::singleShot(soapTimeoutMs, reply, &QNetworkReply::abort);
          } },
        { "PAC script download", ProxyManagerPAC::DefaultWaitMs,
          [](const QUrl& address, std::function<void(bool)> done) {
              // Its wait runs inside; the script is empty when refused.
              ProxyManagerPAC pac;
              done(!pac.fetchScript(address.toString()).isEmpty());
          } },
    };
    Behaviour flood = hostile(Behaviour::HeaderFlood);
    flood.floodLines = 100000;
    const std::vector<Hostile> answers{
        { "gzip bomb with a Content-Length (1 MiB inflating to 1 GiB)", hostile(Behaviour::GzipBomb), true },
        { "100,000 header lines", flood, true },
        { "chunk size ffffffffffffffff", hostile(Behaviour::HugeChunkSize), true },
    };

    // Made once beforehand, so that its making is not counted.
    ASSERT_FALSE(GzipEncoding::bomb(Behaviour().bombBytes).isEmpty());

    for (const Hostile& answer : answers) {
        for (const Caller& caller : callers) {
            SCOPED_TRACE(std::string(caller.name) + " / " + answer.name);
            server.queueBehaviour(answer.behaviour);
            const QUrl address(QStringLiteral("http://%1/hostile").arg(server.hostAndPort()));
            bool ended = false;
            bool usable = true;
            GuiThreadWatch watch;
            caller.start(address, [&](bool ok) {
                ended = true;
                usable = ok;
            });
            ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 120000));
            const qint64 elapsed = watch.elapsedMs();
            std::printf("  %s / %s: %lld ms, longest GUI stall %lld ms, memory +%lld MB\n", caller.name, answer.name,
                        static_cast<long long>(elapsed), static_cast<long long>(watch.longestGapMs()),
                        static_cast<long long>(watch.peakGrowthBytes() / (1024 * 1024)));
            EXPECT_FALSE(usable);
            EXPECT_LT(elapsed, caller.timeoutMs + 2000);
            // Well under a second, generous for a busy machine.
            if (answer.guiThreadFree) {
                EXPECT_LT(watch.longestGapMs(), 500);
            }
            EXPECT_LT(watch.peakGrowthBytes(), kMemoryGrowthBound);
            soapDone = nullptr;
            server.clearBehaviours();
        }
    }
}

// A developer's HttpLimits element moves the header cap both ways: an
// answer of 30 header lines passes the shipped cap, fails under 10, and a
// cap of 10 raised to 1,000 lets 300 through.
TEST_F(NetworkAccessHostile, TheDevelopersLimitsElementMovesTheHeaderCap)
{
    struct Row {
        const char* name;
        int overriddenLines;
        int floodLines;
        bool usable;
    };
    const Row rows[] = {
        { "30 lines under the shipped cap", 0, 30, true },
        { "30 lines over a cap of 10", 10, 30, false },
        { "300 lines under a cap of 1,000", 1000, 300, true },
    };
    const HttpLimits before = TestingSettings::instance()->httpLimits();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HttpLimits overridden{ 0, 0, 0, 0, 0 };
        overridden.headerLines = row.overriddenLines;
        TestingSettings::instance()->setHttpLimits(overridden);
        Behaviour flood = hostile(Behaviour::HeaderFlood);
        flood.floodLines = row.floodLines;
        server.queueBehaviour(flood);
        NetworkAccess access;
        bool ended = false;
        bool usable = false;
        plainDownload(&access, QUrl(QStringLiteral("http://%1/lines").arg(server.hostAndPort())), 20000,
                      [&](bool ok) {
                          ended = true;
                          usable = ok;
                      });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 30000));
        EXPECT_EQ(usable, row.usable);
        server.clearBehaviours();
    }
    TestingSettings::instance()->setHttpLimits(before);
}

// The transport refuses an answer in a coding its request did not ask for,
// whatever the case of the names, before any body reaches the caller.
TEST_F(NetworkAccessHostile, AnswersInACodingNotAskedForAreRefused)
{
    struct Row {
        const char* name;
        QByteArray acceptEncoding;  // empty: none set (identity)
        QByteArray contentEncoding;
        bool lowerCase;
        bool refused;
    };
    const Row rows[] = {
        { "gzip asked, gzip answered", "gzip", "gzip", false, false },
        { "gzip asked, GZIP answered, names in lower case", "gzip", "GZIP", true, false },
        { "gzip asked, identity answered", "gzip", "identity", false, false },
        { "gzip asked, br answered", "gzip", "br", false, true },
        { "gzip asked, br answered, names in lower case", "gzip", "br", true, true },
        { "gzip asked, gzip twice answered", "gzip", "gzip, gzip", false, true },
        { "gzip refused by q=0, gzip answered", "gzip;q=0, identity", "gzip", false, true },
        { "nothing asked, gzip answered", "", "gzip", false, true },
        { "nothing asked, deflate answered in lower case", "", "deflate", true, true },
    };
    NetworkAccess access;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Behaviour behaviour;
        behaviour.httpStatus = 200;
        behaviour.gzip = Behaviour::GzipOff;
        behaviour.body = "<x/>";
        behaviour.contentEncoding = row.contentEncoding;
        behaviour.lowerCaseHeaderNames = row.lowerCase;
        server.queueBehaviour(behaviour);
        QNetworkRequest request(QUrl(QStringLiteral("http://%1/coded").arg(server.hostAndPort())));
        if (!row.acceptEncoding.isEmpty())
            request.setRawHeader("Accept-Encoding", row.acceptEncoding);
        QNetworkReply* reply = ReplyBodyReader::get(&access, request, 1024 * 1024);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        ASSERT_TRUE(finished.wait(30000));
        const QByteArray body = ReplyBodyReader::takeBody(reply);
        if (row.refused) {
            EXPECT_EQ(QNetworkReply::ProtocolFailure, reply->error());
            EXPECT_TRUE(reply->errorString().startsWith(QStringLiteral("Answer in an encoding not asked for")))
                << reply->errorString().toStdString();
            EXPECT_TRUE(body.isEmpty());
        } else {
            EXPECT_EQ(QNetworkReply::NoError, reply->error());
            EXPECT_EQ(QByteArray("<x/>"), body);
            // Found under its usual spelling whatever the server wrote.
            EXPECT_EQ(row.contentEncoding, reply->rawHeader("Content-Encoding"));
            EXPECT_TRUE(reply->rawHeaderList().contains("Content-Encoding"));
        }
        delete reply;
        server.clearBehaviours();
    }
}

// A broken chunk frame is the answer's fault (a protocol failure), a
// connection lost in the middle of a body is not: told apart by libcurl's
// codes, whatever its messages say.
TEST_F(NetworkAccessHostile, BrokenFramesAndLostConnectionsAreToldApart)
{
    struct Row {
        const char* name;
        Behaviour::Action action;
        QNetworkReply::NetworkError error;
    };
    const Row rows[] = {
        { "chunk size ffffffffffffffff", Behaviour::HugeChunkSize, QNetworkReply::ProtocolFailure },
        { "closed in the middle of the body", Behaviour::CloseMidAnswer, QNetworkReply::RemoteHostClosedError },
    };
    NetworkAccess access;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.queueBehaviour(hostile(row.action));
        QNetworkReply* reply = ReplyBodyReader::get(
            &access, QNetworkRequest(QUrl(QStringLiteral("http://%1/framing").arg(server.hostAndPort()))),
            1024 * 1024);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        ASSERT_TRUE(finished.wait(30000));
        EXPECT_EQ(row.error, reply->error()) << reply->errorString().toStdString();
        delete reply;
        server.clearBehaviours();
    }
}

// A caller's cap goes with its request: an announced length above it is
// refused at the headers, and no byte of the body reaches the caller.
TEST_F(NetworkAccessHostile, ALengthOverTheCallersCapIsRefusedBeforeTheBody)
{
    struct Row {
        const char* name;
        bool throughReader;
    };
    const Row rows[] = {
        { "the request's attribute alone", false },
        { "ReplyBodyReader::get", true },
    };
    NetworkAccess access;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Behaviour behaviour;
        behaviour.httpStatus = 200;
        behaviour.gzip = Behaviour::GzipOff;
        behaviour.body = QByteArray(4 * 1024 * 1024, 'b');
        server.queueBehaviour(behaviour);
        QNetworkRequest request(QUrl(QStringLiteral("http://%1/large").arg(server.hostAndPort())));
        const qint64 cap = 1024 * 1024;
        QNetworkReply* reply = nullptr;
        if (row.throughReader) {
            reply = ReplyBodyReader::get(&access, request, cap);
        } else {
            request.setAttribute(NetworkAccess::MaxBodyBytesAttribute, cap);
            reply = access.get(request);
        }
        qint64 delivered = 0;
        QObject::connect(reply, &QNetworkReply::readyRead, [&] { delivered += reply->bytesAvailable(); });
        QSignalSpy headers(reply, &QNetworkReply::metaDataChanged);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        ASSERT_TRUE(finished.wait(30000));
        EXPECT_TRUE(ReplyBodyReader::isTooLarge(reply));
        EXPECT_NE(QNetworkReply::NoError, reply->error());
        EXPECT_EQ(0, delivered);
        EXPECT_EQ(0, headers.count());
        delete reply;
        server.clearBehaviours();
    }
}

// A web-service answer of 64 MiB, the most an answer may inflate to, is
// inflated and parsed off the window's thread: the window never stalls
// for a second.
TEST_F(NetworkAccessHostile, ALargestSoapAnswerLeavesTheWindowFree)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                            "<pingResponse xmlns=\"urn:x\"><pingResult>";
    const QByteArray tail = "</pingResult></pingResponse></soap:Body></soap:Envelope>";
    const qint64 cap = 64LL * 1024 * 1024;
    const int textBytes = int(cap - head.size() - tail.size());
    const QByteArray envelope = head + QByteArray(textBytes, 'a') + tail;
    ASSERT_EQ(cap, envelope.size());
    const QByteArray gzip = GzipEncoding::compress(envelope);
    struct Row {
        const char* name;
        bool compressed;
    };
    const Row rows[] = { { "64 MiB inflated from gzip", true }, { "64 MiB plain", false } };
    QtSoapHttpTransport transport;
    transport.setHost(QStringLiteral("127.0.0.1"), false, server.port());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Behaviour behaviour;
        behaviour.httpStatus = 200;
        behaviour.gzip = Behaviour::GzipOff;
        behaviour.body = row.compressed ? gzip : envelope;
        if (row.compressed)
            behaviour.contentEncoding = "gzip";
        server.queueBehaviour(behaviour);
        bool answered = false;
        QtSoapMessage answer;
        const QMetaObject::Connection connection =
            QObject::connect(&transport, qOverload<const QtSoapMessage&>(&QtSoapHttpTransport::responseReady),
                             [&](const QtSoapMessage& message) {
                                 answered = true;
                                 answer = message;
                             });
        QtSoapMessage message;
        message.setMethod(QStringLiteral("ping"), QStringLiteral("urn:x"));
        GuiThreadWatch watch;
        transport.submitRequest(message, QStringLiteral("/soap"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 120000));
        QObject::disconnect(connection);
        std::printf("  %s: %lld ms, longest GUI stall %lld ms, memory +%lld MB\n", row.name,
                    static_cast<long long>(watch.elapsedMs()), static_cast<long long>(watch.longestGapMs()),
                    static_cast<long long>(watch.peakGrowthBytes() / (1024 * 1024)));
        EXPECT_FALSE(answer.isFault()) << answer.faultString().toStdString();
        EXPECT_EQ(textBytes, answer.returnValue().toString().size());
        EXPECT_LT(watch.longestGapMs(), 1000);
        server.clearBehaviours();
    }
}

// No request can leave the caps out: the program makes no network manager
// but NetworkAccess, and asks no web page's manager to fetch for it.
// A transfer whose thread cannot start fails alone: the program goes on,
// and the next request is answered.
TEST_F(NetworkAccessHostile, ARequestWithNoThreadFailsAloneAsANetworkError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Behaviour behaviour;
    behaviour.httpStatus = 200;
    behaviour.gzip = Behaviour::GzipOff;
    behaviour.body = "answer";
    // Each transfer keeps its thread (and its stack) a while.
    behaviour.delayMs = 1000;
    server.setDefaultBehaviour(behaviour);
    EXPECT_EXIT(requestsWithNoRoomForThreads(server), ::testing::ExitedWithCode(0), "");
}

// Requests made at once, more than threads may carry them, from a web
// page's manager and from a plain one: each manager's share and the bound
// on all threads hold at the server, and every request is answered in turn.
TEST_F(NetworkAccessHostile, ManyRequestsAtOnceRunAFewAtATimeAndAllAreAnswered)
{
    Behaviour behaviour;
    behaviour.httpStatus = 200;
    behaviour.gzip = Behaviour::GzipOff;
    behaviour.body = "answer";
    behaviour.delayMs = 100;
    PageNetworkAccess page;
    NetworkAccess plain;
    const struct {
        const char* name;
        NetworkAccess* access;
        int count;
        int atOnce;
    } rows[] = {
        { "a page's", &page, 200, PageNetworkAccess::kTransfersAtOnce },
        { "a plain manager's", &plain, 300, 64 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackHttpServer fresh;
        fresh.setDefaultBehaviour(behaviour);
        ASSERT_TRUE(fresh.start());
        const QUrl at(QStringLiteral("http://%1/picture").arg(fresh.hostAndPort()));
        std::vector<QNetworkReply*> replies;
        for (int i = 0; i < row.count; ++i)
            replies.push_back(row.access->get(QNetworkRequest(at)));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return std::all_of(replies.begin(), replies.end(), [](QNetworkReply* r) { return r->isFinished(); }); },
            120000));
        int answered = 0;
        for (QNetworkReply* reply : replies) {
            answered += reply->error() == QNetworkReply::NoError && reply->readAll() == "answer" ? 1 : 0;
            delete reply;
        }
        EXPECT_EQ(answered, row.count);
        EXPECT_EQ(fresh.requestCount(), row.count);
        EXPECT_LE(fresh.maxRequestsInFlight(), row.atOnce);
        EXPECT_GE(fresh.maxRequestsInFlight(), std::min(row.atOnce, 4));
        fresh.stop();
    }
}

// A thousand requests at once with 6 GB more of address space, as a
// user's `ulimit -v` may hold it: a thread's stack each (8 MB) would not
// fit; the threads they take (their stacks and malloc's arenas) do, and
// all are answered.
void thousandRequestsInHeldSpace(LoopbackHttpServer& server)
{
    NetworkAccess access;
    const QUrl address(QStringLiteral("http://%1/page").arg(server.hostAndPort()));
    AddressSpaceHeld held(6LL * 1024 * 1024 * 1024);
    if (!held.held())
        std::exit(3);
    std::vector<QNetworkReply*> replies;
    for (int i = 0; i < 1000; ++i)
        replies.push_back(access.get(QNetworkRequest(address)));
    if (!QTest::qWaitFor(
            [&] { return std::all_of(replies.begin(), replies.end(), [](QNetworkReply* r) { return r->isFinished(); }); },
            120000))
        std::exit(4);
    for (QNetworkReply* reply : replies) {
        if (reply->error() != QNetworkReply::NoError)
            std::exit(5);
    }
    std::exit(0);
}

TEST_F(NetworkAccessHostile, AThousandRequestsAtOnceFitInAHeldAddressSpace)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's own mappings do not fit a held address space";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Behaviour behaviour;
    behaviour.httpStatus = 200;
    behaviour.gzip = Behaviour::GzipOff;
    behaviour.body = "answer";
    // Late enough that all thousand would wait at once, were each given a
    // thread as it is asked (making them takes about a second).
    behaviour.delayMs = 2000;
    server.setDefaultBehaviour(behaviour);
    EXPECT_EXIT(thousandRequestsInHeldSpace(server), ::testing::ExitedWithCode(0), "");
}

TEST(NetworkAccess, EveryManagerOfTheProgramIsOne)
{
    const QRegularExpression made(QStringLiteral(R"(new\s+QNetworkAccessManager\b|QNetworkAccessManager\s+\w+\s*[;({])"));
    const QRegularExpression pageFetch(
        QStringLiteral(R"(networkAccessManager\(\)\s*->\s*(get|post|put|head|sendCustomRequest|deleteResource)\s*\()"));
    QStringList breaches;
    int files = 0;
    QDirIterator sources(QStringLiteral(ZELTO_SOURCE_DIR "/app"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                         QDir::Files, QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        const QString path = sources.next();
        ++files;
        if (path.endsWith(QLatin1String("/services/NetworkAccess.cpp")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        if (text.contains(made) || text.contains(pageFetch))
            breaches.append(path);
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(breaches.isEmpty()) << breaches.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
