// The client's own answers: numbering, signals by operation and the
// connection error of every online request when the service cannot be
// reached.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "services/ServerInterface.h"
#include "services/Stopwatch.h"

namespace {

using ControlData = ServerInterface::ControlData;

// These tests run against the one ServerInterface instance of the process, so what a test leaves
// in it or in TestingSettings is seen by the next. Online calls return a sequence number at once
// and answer later through a signal, so the first test pairs each call with a spy and lets the
// event loop run. The login test works on a flag kept in the instance and puts it back down. The
// last one needs no server: it sends a reply structure through a QVariant and checks its defaults.
TEST(ServerInterfaceClient, OnlineRequestsAnswerAConnectionErrorWithTheirNumber)
{
    QTemporaryDir dir;
    // The log must be open before the first request, since the lines checked at the end are
    // written while the requests run.
    AppLog::instance()->init(dir.path());
    // Nothing listens on port 1: every connection is refused.
    TestingSettings::instance()->setServerUrl(QStringLiteral("127.0.0.1:1"));
    ServerInterface* client = ServerInterface::instance();
    const QStringList services{QStringLiteral("s1")};
    const QString w = QStringLiteral("casa");
    const QString es = QStringLiteral("es");
    struct Row {
        const char* name;
        std::function<int()> call;
        const char* signal;
        int opCode;
    };
    const Row rows[] = {
        {"searchNoDelay", [&] { return client->searchNoDelay(w, QString(), true, true, false, 0, es); },
         SIGNAL(searchReceived(ServerInterface::ControlData)), ServerInterface::Search},
        {"search", [&] { return client->search(w, QString(), true, true, false, 0, es); },
         SIGNAL(searchReceived(ServerInterface::ControlData)), ServerInterface::Search},
        {"searchInServices", [&] { return client->searchInServices(w, QString(), services, true, true, false, 0, es); },
         SIGNAL(searchReceived(ServerInterface::ControlData)), ServerInterface::Search},
        {"searchInSelectedServices",
         [&] { return client->searchInSelectedServices(w, QString(), services, true, true, false, 1, es); },
         SIGNAL(searchReceived(ServerInterface::ControlData)), ServerInterface::Search},
        {"searchInServicesCorporate",
         [&] { return client->searchInServicesCorporate(w, QString(), services, true, true, true, 1, es); },
         SIGNAL(searchReceived(ServerInterface::ControlData)), ServerInterface::Search},
        {"ping", [&] { return client->ping(); }, SIGNAL(pingReceived(ServerInterface::ControlData)),
         ServerInterface::Ping},
        {"getContents", [&] { return client->getContents(1, false); },
         SIGNAL(getContentsReceived(ServerInterface::ControlData)), ServerInterface::GetContents},
    };
    // Starting from 0 makes the first number at least 1. Later ones must grow strictly, though
    // gaps would pass.
    int previous = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Connected before the call, and new for each row: five rows share searchReceived, so a
        // spy kept across rows would mix their counts.
        QSignalSpy spy(client, row.signal);
        const int number = row.call();
        EXPECT_GT(number, previous);
        previous = number;
        EXPECT_EQ(0, spy.count());  // never inside the call
        // Runs the event loop until the next emission; one made earlier, inside the call, would
        // not end the wait.
        ASSERT_TRUE(spy.wait(30000));
        ASSERT_EQ(1, spy.count());
        const ControlData reply = spy.takeFirst().at(0).value<ControlData>();
        EXPECT_EQ(number, reply.seqNum);
        EXPECT_EQ(row.opCode, reply.opCode);
        EXPECT_EQ(ServerInterface::ConnectionError, reply.errCode);
    }
    // The search started the server stage.
    EXPECT_FALSE(prepareStopwatch.isRunning());

    // The style sheets take five numbers and, unreachable, answer nothing.
    QSignalSpy xsl(client, &ServerInterface::xslResultsReceived);
    // The spy is expected to stay empty, which a failed connection would also produce.
    ASSERT_TRUE(xsl.isValid());
    client->requestXsls();
    QSignalSpy pings(client, &ServerInterface::pingReceived);
    // If the last row got 7, the style sheets take 8 to 12 and this ping gets 13.
    EXPECT_EQ(previous + 6, client->ping());
    EXPECT_FALSE(xsl.wait(300));

    QFile log(AppLog::instance()->filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("SOAP REQUEST:ServerInterface::performNextRequest WS:http://127.0.0.1:1/ws/")));
    // Here previous is still the number of the getContents row, as the ping above was not stored
    // in it.
    EXPECT_TRUE(text.contains(QStringLiteral("emitResponse with seqNum: %1").arg(previous)));
    AppLog::instance()->shutdown();
    // The settings object outlives the test, so later tests would otherwise inherit the
    // unreachable address.
    TestingSettings::instance()->setServerUrl(TestingSettings::defaultServerUrl());
}

TEST(ServerInterfaceClient, LoginInProcessFlag)
{
    ServerInterface* client = ServerInterface::instance();
    // A flag left up by earlier use of the shared instance would make the first login return -1.
    client->setLoginInProcess(false);
    const int first = client->beginOfflineLogin(QStringLiteral("a@b.c"), QStringLiteral("p"), SearchPreferences(),
                                                QString());
    EXPECT_NE(-1, first);
    EXPECT_TRUE(client->isLoginInProcess());
    EXPECT_EQ(-1, client->beginOfflineLogin(QStringLiteral("x@y.z"), QString(), SearchPreferences(), QString()));
    // The refused second login must leave the first user's name in place.
    EXPECT_EQ(QStringLiteral("a@b.c"), client->userName());
    client->setLoginInProcess(false);
    EXPECT_FALSE(client->isLoginInProcess());
}

TEST(ServerInterfaceClient, RepliesCrossThreadsAsARegisteredType)
{
    ServerInterface::instance();
    // An unknown name gives type 0, which counts as not registered.
    EXPECT_TRUE(QMetaType::isRegistered(QMetaType::type("ServerInterface::ControlData")));
    ControlData full(ServerInterface::GetContents);
    full.seqNum = 4;
    full.errCode = 2;
    full.search.text = QStringLiteral("<x/>");
    full.search.results.append(ServerInterface::SearchResultItem());
    full.contents.append(ServerInterface::Content());
    full.css = QStringLiteral("p{}");
    const QVariant carried = QVariant::fromValue(full);
    const ControlData copy = carried.value<ControlData>();
    EXPECT_EQ(4, copy.seqNum);
    // Compared with the literal number, so a changed value of GetContents fails here.
    EXPECT_EQ(14, copy.opCode);
    EXPECT_EQ(2, copy.errCode);
    EXPECT_EQ(full.search.text, copy.search.text);
    EXPECT_EQ(1, copy.search.results.size());
    EXPECT_EQ(1, copy.contents.size());
    EXPECT_EQ(full.css, copy.css);

    // Built-in members without an initialiser would hold indeterminate values in a default-built
    // reply.
    const ControlData plain;
    EXPECT_FALSE(plain.upgradeProfile);
    EXPECT_FALSE(plain.exists);
    EXPECT_TRUE(plain.adsLinkUrl.isEmpty());
    EXPECT_EQ(0, plain.search.hasType1);
    EXPECT_FALSE(plain.search.isAlternativeSearch);
    EXPECT_EQ(0, plain.account.birthYear);
}

}  // namespace
