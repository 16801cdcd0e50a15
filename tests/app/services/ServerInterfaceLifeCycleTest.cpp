// The request life cycle over a real loopback socket: one request on the
// wire at a time, time-outs and the one retry, superseded answers, the
// renewal of an expired session and every kind of bad answer.

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include "StandInClientFixture.h"
#include "core/XmlUtils.h"
#include "services/ServerInterface.h"
#include "services/ServiceEndpoints.h"

namespace {

class ServerInterfaceLifeCycle : public StandInClientFixture
{
};

TEST_F(ServerInterfaceLifeCycle, RequestsGoOutOneAtATimeInCallOrder)
{
    ASSERT_TRUE(logIn());
    // Drops the log-in from the record, so that recorded call i below is exactly search i.
    server.clearRequests();
    Behaviour slow;
    slow.delayMs = 5;
    server.setDefaultBehaviour(slow);
    QSignalSpy spy(client.get(), &ServerInterface::searchReceived);
    QList<int> numbers;
    const QStringList words{"casa", "house", "uno", "dos", "tres"};
    // Faster than the answers come.
    for (int round = 0; round < 4; ++round) {
        // Four rounds of five words give 20 searches. No answer is taken in between, so they have
        // to pile up in the client's queue.
        for (const QString& word : words)
            numbers.append(client->search(word, QString(), true, true, false, 0, QStringLiteral("es")));
    }
    for (int i = 0; i < numbers.size(); ++i) {
        const ControlData reply = next(spy);
        // Sequence numbers are compared in call order, so a lost, doubled or swapped answer fails
        // at its first position. ASSERT stops there, since later answers would all be shifted too.
        ASSERT_EQ(numbers.at(i), reply.seqNum) << "answer " << i;
        EXPECT_EQ(0, reply.errCode);
    }
    const QList<RecordedRequest> calls = server.requests();
    // Has to hold before the loop, which indexes the words by call number: call 7, for example, is
    // 7 % 5 = 2, the word "uno".
    ASSERT_EQ(numbers.size(), calls.size());
    for (int i = 0; i < calls.size(); ++i)
        EXPECT_EQ(words.at(i % words.size()), calls.at(i).soapArguments.value(QStringLiteral("word")).toString());
    // The order alone could also come from parallel requests that happened to finish in turn. The
    // server's peak of one shows that each request waited for the answer before it.
    EXPECT_EQ(1, server.maxRequestsInFlight());
}

TEST_F(ServerInterfaceLifeCycle, ATimeOutIsRetriedOnceThenReportedAsAConnectionError)
{
    ASSERT_TRUE(logIn());
    server.clearRequests();
    // Set after the log-in, so that the log-in still runs under the time-out the fixture started
    // with.
    TestingSettings::instance()->setTimeoutMsecs(ShortTimeoutMs);
    QSignalSpy spy(client.get(), &ServerInterface::searchReceived);

    Behaviour silent;
    silent.action = Behaviour::Silence;
    // One silent behaviour covers only the first try. The retry finds the queue of behaviours
    // empty and gets a normal answer, which makes two recorded requests but a single signal with
    // code 0.
    server.queueBehaviour(silent);
    int number = searchCasa();
    ControlData reply = next(spy);
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(0, reply.errCode);  // the retry was answered
    EXPECT_EQ(2, server.requestCount());
    EXPECT_TRUE(logText().contains(QStringLiteral("TIMEOUT!")));

    server.clearRequests();
    // Two silent behaviours this time, one for the first try and one for the retry, so no try is
    // left that could be answered.
    server.queueBehaviour(silent);
    server.queueBehaviour(silent);
    QElapsedTimer clock;
    // Started just before the send, so it spans both time-outs. The lower bound takes 5 % and
    // another 50 ms off their sum: with a time-out of 1000 ms it would be 2 * 1000 * 95 / 100 - 50
    // = 1850 ms.
    clock.start();
    number = searchCasa();
    reply = next(spy);
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(ServerInterface::ConnectionError, reply.errCode);
    // Qt's coarse timers may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), 2 * ShortTimeoutMs * 95 / 100 - 50);
    EXPECT_EQ(2, server.requestCount());  // exactly one retry

    // The client goes on.
    searchCasa();
    EXPECT_EQ(0, next(spy).errCode);
}

TEST_F(ServerInterfaceLifeCycle, AnExpiredSessionIsRenewedAndTheRequestReplayedUnderItsNumber)
{
    ASSERT_TRUE(logIn(QStringLiteral("ana@example.org"), QStringLiteral("secreto")));
    // Kept so that the replayed request can be shown to carry another session than this one.
    const QString firstSession = webService->lastIssuedSession();
    // Sessions end on the server's side only. The client still holds its old token and learns of
    // the expiry from the answer to its next request.
    webService->expireAllSessions();
    server.clearRequests();
    // Created after the first log-in, so any signal it catches could only come from the renewal.
    QSignalSpy logins(client.get(), &ServerInterface::loginReceived);
    QSignalSpy spy(client.get(), &ServerInterface::searchReceived);

    const int number = searchCasa();
    const ControlData reply = next(spy);
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(0, reply.errCode);
    EXPECT_EQ(3, reply.search.resultCount);
    // QSignalSpy::wait returns false when no further signal comes in that time. A client that
    // reported both the refused try and the replay would fail here.
    EXPECT_FALSE(spy.wait(200));  // one answer only
    EXPECT_EQ(0, logins.count());  // the renewal is not reported as a log-in

    const QList<RecordedRequest> calls = server.requests();
    // Three calls make up a renewal: the search turned away as expired, the log-in, and the same
    // search again. The exact count also guards the fixed indexes below.
    ASSERT_EQ(3, calls.size());
    EXPECT_EQ(QStringLiteral("doNotDelaySearch"), calls.at(0).soapMethod);
    EXPECT_EQ(QStringLiteral("loginDesktop"), calls.at(1).soapMethod);
    EXPECT_EQ(QStringLiteral("doNotDelaySearch"), calls.at(2).soapMethod);
    const QJsonObject credentials =
        QJsonDocument::fromJson(calls.at(1).openedTokens.value(QStringLiteral("authenticationToken")).toString().toUtf8())
            .object();
    EXPECT_EQ(QStringLiteral("ana@example.org"), credentials.value(QStringLiteral("un")).toString());
    EXPECT_EQ(QStringLiteral("secreto"), credentials.value(QStringLiteral("pwd")).toString());
    // The replay must be built anew with the fresh session. Sending the stored request unchanged
    // would carry the expired token and be turned away again.
    const QString renewed = calls.at(2).openedTokens.value(QStringLiteral("sessionToken")).toString();
    EXPECT_NE(firstSession, renewed);
    EXPECT_TRUE(webService->isLiveSession(renewed));
}

// The window tells a password changed elsewhere by this code; other failed
// renewals still answer with a platform error.
TEST_F(ServerInterfaceLifeCycle, ARenewalRefusedForItsPasswordAnswersTheExpiredRequestWithThatRefusal)
{
    ASSERT_TRUE(logIn(QStringLiteral("ana@example.org"), QStringLiteral("secreto")));
    webService->expireAllSessions();
    // Changed only after the log-in, so the client still remembers "secreto" and its renewal is
    // refused for the password.
    webService->setAccount(QStringLiteral("ana@example.org"), QStringLiteral("changed elsewhere"));
    server.clearRequests();
    QSignalSpy spy(client.get(), &ServerInterface::searchReceived);
    const int number = searchCasa();
    const ControlData reply = next(spy);
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(ServerInterface::LoginRefused, reply.errCode);
    // The expired search and the refused log-in. With no new session there is nothing to replay
    // the search with.
    EXPECT_EQ(2, server.requestCount());
    // After the refusal the client no longer counts anyone as logged in, so its user name is
    // empty.
    EXPECT_TRUE(client->userName().isEmpty());
}

TEST_F(ServerInterfaceLifeCycle, DiscardingSupersedesTheRequestOnTheWireAndDropsTheQueue)
{
    ASSERT_TRUE(logIn());
    server.clearRequests();
    Behaviour slow;
    slow.delayMs = 1500;  // still on the wire when the queue is dropped, however busy the machine
    // Only the first search takes this slow behaviour.
    server.queueBehaviour(slow);
    QSignalSpy spy(client.get(), &ServerInterface::searchReceived);
    const int onTheWire = searchCasa();
    searchCasa();  // queued behind it
    // Discarding treats a sent request and a queued one differently: the first is answered as
    // superseded, the second is dropped in silence. The test has to be sure that the first search
    // has reached the server before it discards.
    ASSERT_TRUE(waitUntil([this] { return server.requestCount() == 1; }));
    client->discardPendingRequests();

    const ControlData reply = next(spy);
    // The superseded request still gets its one answer under its own number, so a caller waiting
    // for that number is released, but without results.
    EXPECT_EQ(onTheWire, reply.seqNum);
    EXPECT_EQ(ServerInterface::Superseded, reply.errCode);
    EXPECT_TRUE(reply.search.results.isEmpty());
    EXPECT_FALSE(spy.wait(300));  // the queued one is never answered
    // The count stays at one: the queued search was dropped before it was sent, not sent and then
    // ignored.
    EXPECT_EQ(1, server.requestCount());

    // New requests are not superseded.
    const int fresh = searchCasa();
    const ControlData after = next(spy);
    EXPECT_EQ(fresh, after.seqNum);
    EXPECT_EQ(0, after.errCode);
}

// A request dropped unanswered keeps its record; the renewal of a later
// expired session still answers or replays the request that expired.
TEST_F(ServerInterfaceLifeCycle, ARenewalAfterADroppedRequestAnswersTheRequestThatExpired)
{
    // Each row gives the outcome of the renewal: whether the password still holds, the code the
    // expired request ends with, and the methods the server should see, joined by blanks.
    const struct {
        bool passwordHolds;
        int errCode;
        std::string sent;
        const char* name;
    } rows[] = {
        { true, ServerInterface::NoError, "getContents loginDesktop getContents",
          "renewed: the expired request is sent again" },
        { false, ServerInterface::LoginRefused, "getContents loginDesktop",
          "refused: the expired request gets the refusal" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows share one client and one web service. Setting the account again before each log-in
        // makes a row independent of the password the row before it left behind.
        webService->setAccount(QStringLiteral("ana@example.org"), QStringLiteral("secreto"));
        ASSERT_TRUE(logIn(QStringLiteral("ana@example.org"), QStringLiteral("secreto")));
        Behaviour slow;
        slow.delayMs = 1500;
        server.queueBehaviour(slow);
        // Created afresh in each row, so the count checked at its end covers this row's searches
        // alone.
        QSignalSpy searches(client.get(), &ServerInterface::searchReceived);
        searchCasa();
        searchCasa();  // dropped below, never answered
        ASSERT_TRUE(waitUntil([this] { return server.requestCount() >= 1; }));
        client->discardPendingRequests();
        ASSERT_EQ(ServerInterface::Superseded, next(searches).errCode);

        webService->expireAllSessions();
        if (!row.passwordHolds)
            webService->setAccount(QStringLiteral("ana@example.org"), QStringLiteral("changed elsewhere"));
        // Clears away the log-in and the superseded search, so the list of methods starts with the
        // getContents that meets the expired session.
        server.clearRequests();
        QSignalSpy contents(client.get(), &ServerInterface::getContentsReceived);
        // A different kind of request from the dropped search, so an answer given to the wrong
        // record would show up as another signal or another method name.
        const int number = client->getContents(1, false);
        const ControlData reply = next(contents);
        EXPECT_EQ(number, reply.seqNum);
        EXPECT_EQ(row.errCode, reply.errCode);
        // next() already took the superseded answer out of this spy. Anything left would be the
        // dropped search answered after all, or the renewal's result given to the wrong request.
        EXPECT_EQ(0, searches.count());
        QStringList methods;
        for (const RecordedRequest& call : server.requests())
            methods.append(call.soapMethod);
        EXPECT_EQ(row.sent, methods.join(' ').toStdString());
    }
}

TEST_F(ServerInterfaceLifeCycle, BadAnswersEndInTheirErrorAndTheClientGoesOn)
{
    ASSERT_TRUE(logIn());
    QSignalSpy spy(client.get(), &ServerInterface::searchReceived);
    // Wraps a recorded answer, chosen by its file name, in a behaviour, so that the table can name
    // it in one line.
    const auto fixture = [](const char* name) {
        Behaviour behaviour;
        behaviour.fixture = QLatin1String(name);
        return behaviour;
    };
    // The table separates two kinds of failure. An answer that arrives but can't be used ends as
    // code 2 after one try, since asking again would not help. A lost connection or an HTTP error
    // status is tried twice and ends as code 1.
    struct Row {
        const char* name;
        QList<Behaviour> behaviours;  // one per try
        int errCode;
        int tries;
    };
    Behaviour closed;
    closed.action = Behaviour::CloseMidAnswer;
    Behaviour status500;
    status500.soapFault = true;
    Behaviour corrupt;
    corrupt.gzip = Behaviour::GzipCorrupt;
    Behaviour cut;
    cut.gzip = Behaviour::GzipTruncated;
    Behaviour lying;
    lying.gzip = Behaviour::GzipLyingSize;
    // The largest value a 32-bit size field can hold, 4294967295 bytes. A reader that reserved
    // memory by the claimed size would try to take all of it at once.
    lying.claimedSize = 0xFFFFFFFFu;  // claims 4 GiB
    Behaviour redirect;
    redirect.httpStatus = 302;
    // Points back to the path that searches are sent to. A client that followed redirects would go
    // round in a loop, so the row expects exactly one request.
    redirect.location = "/ws/searchService.php";
    redirect.body = " ";
    Behaviour notFound;
    notFound.httpStatus = 404;
    notFound.body = "gone";
    // About 1 KB gzipped, and deep enough to exhaust the stack of a
    // recursive DOM builder.
    Behaviour deep;
    deep.body = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>"
                + QByteArray("<n>").repeated(40000) + QByteArray("</n>").repeated(40000) + "</e:Body></e:Envelope>";
    // Same body without compression, so the depth limit is tried on both ways an answer can come
    // in.
    Behaviour deepPlain = deep;
    deepPlain.gzip = Behaviour::GzipOff;
    // In the last row only the first try has a scripted behaviour. The retry is answered normally,
    // so it expects code 0 with two tries.
    const Row rows[] = {
        {"not XML", {fixture("not-xml.xml")}, 2, 1},
        {"truncated XML", {fixture("search-truncated.xml")}, 2, 1},
        {"missing member", {fixture("search-missing-primitive.xml")}, 2, 1},
        {"no standardResponse", {fixture("search-no-standard-response.xml")}, 2, 1},
        {"results not an array", {fixture("search-results-not-array.xml")}, 2, 1},
        {"outputCode not a number", {fixture("search-outputcode-not-int.xml")}, 2, 1},
        {"token that does not open", {fixture("search-bad-token.xml")}, 2, 1},
        {"SOAP fault with status 200", {fixture("fault-200.xml")}, 2, 1},
        {"gzip corrupt", {corrupt}, 2, 1},
        {"gzip truncated", {cut}, 2, 1},
        {"gzip claiming 4 GiB", {lying}, 2, 1},
        {"302 to itself", {redirect}, 2, 1},
        {"nested 40000 deep, gzip", {deep}, 2, 1},
        {"nested 40000 deep, plain", {deepPlain}, 2, 1},
        {"status 500 with a fault", {status500, status500}, 1, 2},
        {"not found", {notFound, notFound}, 1, 2},
        {"connection closed twice", {closed, closed}, 1, 2},
        {"connection closed once", {closed}, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        for (const Behaviour& behaviour : row.behaviours)
            server.queueBehaviour(behaviour);
        const int number = searchCasa();
        const ControlData reply = next(spy);
        EXPECT_EQ(number, reply.seqNum);
        EXPECT_EQ(row.errCode, reply.errCode);
        if (row.errCode != 0) {
            EXPECT_TRUE(reply.search.results.isEmpty());
        }
        // Checks the retry rule itself: the error code alone would not show whether a useless
        // second request was sent.
        EXPECT_EQ(row.tries, server.requestCount());
        EXPECT_FALSE(spy.wait(20));  // one answer per request
        // If a row used fewer tries than it queued, the rest would otherwise be served to the next
        // row and make it fail for the wrong reason.
        server.clearBehaviours();
    }
    // Eighteen rows have gone through the same client by now. Its queue and its session must still
    // work.
    expectSearchesStillAnswered(spy);
}

TEST_F(ServerInterfaceLifeCycle, TheTransportRefusesAnswersAboveItsCapPlainOrCompressed)
{
    const int cap = 100000;
    const QByteArray envelope = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>"
                                "<r><outputCode>0</outputCode></r></e:Body></e:Envelope>";
    // Blanks after the envelope: any size, still one readable answer.
    const auto answer = [&](int size, Behaviour::Gzip gzip) {
        Behaviour behaviour;
        // Pads the body to exactly the given size, which therefore must not be smaller than the
        // envelope itself. The size counts before compression.
        behaviour.body = envelope + QByteArray(size - envelope.size(), ' ');
        behaviour.gzip = gzip;
        return behaviour;
    };
    // The sizes sit ten bytes on either side of the cap, 99990 and 100010, and once at 5000000. A
    // run of blanks compresses to very little, so the last row is refused only if the cap counts
    // inflated bytes, not those on the wire.
    const struct {
        const char* name;
        Behaviour behaviour;
        bool refused;
    } rows[] = {
        { "plain, under the cap", answer(cap - 10, Behaviour::GzipOff), false },
        { "plain, over the cap", answer(cap + 10, Behaviour::GzipOff), true },
        { "plain, far over the cap", answer(50 * cap, Behaviour::GzipOff), true },
        { "gzip, under the cap", answer(cap - 10, Behaviour::GzipAlways), false },
        { "gzip, inflating over the cap", answer(cap + 10, Behaviour::GzipAlways), true },
    };
    // Uses the transport directly, without the client's queue, session or retry, so one submitted
    // request means one answer.
    QtSoapHttpTransport transport;
    transport.setMaxInflatedBytes(cap);
    transport.setHost(QStringLiteral("127.0.0.1"), false, server.port());
    QtSoapMessage message;
    // responseReady has two overloads, so qOverload has to pick one. This one delivers the message
    // and the spy below watches the one without arguments.
    QObject::connect(&transport, qOverload<const QtSoapMessage&>(&QtSoapHttpTransport::responseReady),
                     [&message](const QtSoapMessage& answer) { message = answer; });
    QtSoapMessage request;
    request.setMethod(QStringLiteral("searchInServices"), QStringLiteral("urn:test"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        server.queueBehaviour(row.behaviour);
        QSignalSpy spy(&transport, qOverload<>(&QtSoapHttpTransport::responseReady));
        transport.submitRequest(request, QStringLiteral("/ws/searchService.php"));
        ASSERT_TRUE(spy.wait(30000));
        EXPECT_EQ(row.refused, message.isFault()) << message.faultString().toStdString();
        if (row.refused) {
            EXPECT_EQ(QtSoapMessage::Client, message.faultCode());
        } else {
            // The padded answer must not only be let through but also be read correctly:
            // outputCode is the first value inside the answer element.
            EXPECT_EQ(QStringLiteral("0"), message.returnValue().toString());
        }
    }
    server.clearBehaviours();
}

// A chunked answer that never ends is refused once it passes the cap, long
// before a time-out: the transport takes the body as it arrives, so Qt holds
// little more than the cap, and the aborted connection is closed at once.
TEST_F(ServerInterfaceLifeCycle, AnEndlessChunkedAnswerIsCutAtTheCapAndItsConnectionClosed)
{
    const qint64 cap = 256 * 1024;
    // Far above what the cap and the sockets' buffers hold; a client that
    // never stops makes the server stop there.
    const qint64 plenty = 64 * 1024 * 1024;
    // The server gives up at 256 MiB, four times the amount the test accepts. A client that never
    // stops reading therefore fails the checks below instead of running forever.
    server.setEndlessLimitBytes(4 * plenty);
    Behaviour endless;
    endless.action = Behaviour::EndlessChunked;
    server.queueBehaviour(endless);

    QtSoapHttpTransport transport;
    transport.setMaxInflatedBytes(cap);
    transport.setHost(QStringLiteral("127.0.0.1"), false, server.port());
    QtSoapMessage message;
    QObject::connect(&transport, qOverload<const QtSoapMessage&>(&QtSoapHttpTransport::responseReady),
                     [&message](const QtSoapMessage& answer) { message = answer; });
    QtSoapMessage request;
    request.setMethod(QStringLiteral("searchInServices"), QStringLiteral("urn:test"));
    QSignalSpy spy(&transport, qOverload<>(&QtSoapHttpTransport::responseReady));
    transport.submitRequest(request, QStringLiteral("/ws/searchService.php"));
    ASSERT_TRUE(spy.wait(WaitMs));
    EXPECT_TRUE(message.isFault());
    EXPECT_EQ(QStringLiteral("Answer too large"), message.faultString());
    // More than the cap was sent, so the answer was cut for its size and not for some earlier
    // failure.
    EXPECT_GT(server.endlessBytesSent(), cap);
    EXPECT_LT(server.endlessBytesSent(), plenty);
    // The server sees the connection closed soon after.
    EXPECT_TRUE(waitUntil([this] { return server.openConnectionCount() == 0; }));
    // Checked again once the connection is gone, since the server could have gone on sending
    // between the refusal and the close.
    EXPECT_LT(server.endlessBytesSent(), plenty);
    server.clearBehaviours();
}

TEST_F(ServerInterfaceLifeCycle, GzipIsAskedForUnlessDisabled)
{
    ASSERT_TRUE(logIn());
    QSignalSpy spy(client.get(), &ServerInterface::searchReceived);
    server.clearRequests();
    searchCasa();
    EXPECT_EQ(0, next(spy).errCode);
    // value(0) yields an empty record when nothing was sent, so the comparison fails cleanly where
    // at(0) would stop the whole run.
    EXPECT_EQ("gzip", server.requests().value(0).header("Accept-Encoding"));

    TestingSettings::instance()->setCompressionDisabled(true);
    server.clearRequests();
    searchCasa();
    const ControlData reply = next(spy);
    // The settings are one shared instance, so compression is turned on again as soon as the
    // answer is in, before anything is checked.
    TestingSettings::instance()->setCompressionDisabled(false);
    EXPECT_EQ(0, reply.errCode);
    EXPECT_EQ(3, reply.search.resultCount);
    // Asks for "identity" outright. Under HTTP a request without this header leaves the server
    // free to choose a coding.
    EXPECT_EQ("identity", server.requests().value(0).header("Accept-Encoding"));
}

TEST_F(ServerInterfaceLifeCycle, CredentialsAreJsonAndNoSecretReachesTheLog)
{
    // The quote and the backslash need escaping in JSON, and the brace would confuse credentials
    // pasted together by hand. The log-in succeeds only if the password arrives unchanged.
    const QString password = QStringLiteral("pa\"ss\\word}");
    webService->setAccount(QStringLiteral("ana\"@example.org"), password);
    ASSERT_TRUE(logIn(QStringLiteral("ana\"@example.org"), password));
    QSignalSpy spy(client.get(), &ServerInterface::searchReceived);
    searchCasa();
    EXPECT_EQ(0, next(spy).errCode);

    const QList<RecordedRequest> logins = soapCalls(QStringLiteral("loginDesktop"));
    ASSERT_EQ(1, logins.size());
    // soapArguments holds the token as it travelled, still sealed, while openedTokens holds its
    // content. Neither form may turn up in the log.
    const QString sealedAuthentication = logins.first().soapArguments.value(QStringLiteral("authenticationToken")).toString();
    const QString sealedSession = soapCalls(QStringLiteral("doNotDelaySearch")).value(0).soapArguments.value(
        QStringLiteral("sessionToken")).toString();
    // Makes sure that a session token was really sent, for without one the last check on the log
    // would say nothing.
    ASSERT_FALSE(sealedSession.isEmpty());
    const QString log = logText();
    // Shows that requests are logged at all. Otherwise the checks for absence would also pass on
    // an empty log.
    EXPECT_TRUE(log.contains(QStringLiteral("SOAP REQUEST:")));
    EXPECT_FALSE(log.contains(password));
    EXPECT_FALSE(log.contains(webService->lastIssuedSession()));
    EXPECT_FALSE(log.contains(sealedAuthentication));
    EXPECT_FALSE(log.contains(sealedSession));
}

TEST_F(ServerInterfaceLifeCycle, StyleSheetsArriveOnePerLanguageInOrder)
{
    QSignalSpy spy(client.get(), &ServerInterface::xslResultsReceived);
    client->requestXsls();
    // Here i counts waits that ran out, not sheets. A wait that brings a signal leaves it
    // unchanged, so the loop ends with five sheets or after five empty waits.
    for (int i = 0; i < 5 && spy.size() < 5;)
        i = spy.wait(WaitMs) ? i : i + 1;
    ASSERT_EQ(5, spy.size());
    const QList<Language::LangEnum> expected{Language::English, Language::Spanish, Language::Catalan,
                                             Language::Russian, Language::Italian};
    for (int i = 0; i < 5; ++i) {
        // The signal carries the language first and the text of the sheet second.
        EXPECT_EQ(expected.at(i), spy.at(i).at(0).value<Language::LangEnum>());
        EXPECT_TRUE(spy.at(i).at(1).toString().contains(QStringLiteral("xsl:stylesheet")));
    }
    const QList<RecordedRequest> calls = server.requests();
    ASSERT_EQ(5, calls.size());
    EXPECT_EQ("lang=en", calls.at(0).query);
    EXPECT_EQ("lang=it", calls.at(4).query);
    // Without a byte-order mark the sheet is read as Latin-1.
    EXPECT_TRUE(spy.at(1).at(1).toString().contains(QString::fromLatin1("Resultados")));
}

TEST_F(ServerInterfaceLifeCycle, PingAnswersAndAFailedPingEmptiesTheQueue)
{
    QSignalSpy pings(client.get(), &ServerInterface::pingReceived);
    int number = client->ping();
    ControlData reply = next(pings);
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(0, reply.errCode);

    Behaviour closed;
    closed.action = Behaviour::CloseMidAnswer;
    // Two closed connections, because the ping gets its one retry like other requests.
    server.queueBehaviour(closed);
    server.queueBehaviour(closed);
    QSignalSpy searches(client.get(), &ServerInterface::searchReceived);
    number = client->ping();
    searchCasa();  // queued behind the ping, dropped with the queue
    reply = next(pings);
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(ServerInterface::ConnectionError, reply.errCode);
    // The search had no fault of its own. It is dropped without an answer because the ping ahead
    // of it failed.
    EXPECT_FALSE(searches.wait(200));
}

}  // namespace

namespace {

// For tests that need the developer's override file. A test calls loadOverrides() with the inner
// XML before it sends anything, and TearDown() undoes the shared settings, which would otherwise
// reach later tests in the same process.
class ServerInterfaceOverrides : public StandInClientFixture
{
protected:
    // Writes testing_settings.xml, loads it and points it at the stand-in.
    void loadOverrides(const QByteArray& body)
    {
        QFile file(overridesDir.filePath(QStringLiteral("testing_settings.xml")));
        // A failed ASSERT leaves only this method, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<TestingSettings>" + body + "</TestingSettings>");
        // Closing flushes the text to disk, which has to happen before load() reads it.
        file.close();
        TestingSettings* testing = TestingSettings::instance();
        testing->setDataDir(overridesDir.path());
        testing->load();
        testing->setServerUrl(server.hostAndPort());
        testing->setTimeoutMsecs(TimeoutMs);
    }

    void TearDown() override
    {
        // The file has to go first: load() then finds no overrides and restores the defaults. The
        // endpoints are reset as well, and the base class tears down last.
        QFile::remove(overridesDir.filePath(QStringLiteral("testing_settings.xml")));
        TestingSettings::instance()->load();  // back to every default
        ServiceEndpoints::reset();
        StandInClientFixture::TearDown();
    }

    // Every test gets a new fixture object and so a directory of its own, which QTemporaryDir
    // deletes with the object.
    QTemporaryDir overridesDir;
};

TEST_F(ServerInterfaceOverrides, AFakedSearchAnswersAfterASecondWithoutTheWire)
{
    // The row pairs an operation with the code to answer: operation 7 is Search and code 2 is
    // PlatformError, as the checks below confirm.
    loadOverrides("<FakeResponses><Response opCode=\"7\" errCode=\"2\"/></FakeResponses>");
    QSignalSpy spy(client.get(), &ServerInterface::searchReceived);
    QElapsedTimer clock;
    clock.start();
    const int number = client->search(QStringLiteral("casa"), QString(), true, true, false, 0, QStringLiteral("es"));
    const ControlData reply = next(spy);
    // The faked answer comes after about a second. The 50 ms of slack allow for a timer that fires
    // up to 5 % early.
    EXPECT_GE(clock.elapsed(), 950);
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(ServerInterface::Search, reply.opCode);
    EXPECT_EQ(ServerInterface::PlatformError, reply.errCode);
    EXPECT_EQ(0, server.requestCount());
}

TEST_F(ServerInterfaceOverrides, ServiceRowsFromTheOverridesReachTheWire)
{
    loadOverrides("<ServerRequests>"
                  "<Request name=\"SearchNoDelay\" path=\"/ws/v2/search.php\" method=\"quickSearch\"/>"
                  "<Request name=\"Search\" path=\"/ws/v2/search.php\" method=\"\"/>"
                  "</ServerRequests>");
    client->initialize();
    ASSERT_TRUE(logIn());
    QSignalSpy spy(client.get(), &ServerInterface::searchReceived);
    searchCasa();
    // Only waits for the answer, so that the next search is the last call on record. Its code
    // doesn't matter here.
    next(spy);  // the stand-in knows no such method
    // This call goes out under the "Search" row, while searchCasa() goes under "SearchNoDelay", so
    // the two searches try both rows.
    client->search(QStringLiteral("casa"), QString(), true, true, false, 0, QStringLiteral("es"));
    EXPECT_EQ(0, next(spy).errCode);
    const QList<RecordedRequest> calls = server.requests();
    ASSERT_GE(calls.size(), 3);
    // Counted from the end, because the log-in comes first and may take more than one call. With
    // exactly three calls this is index 1, the moved search.
    const RecordedRequest& moved = calls.at(calls.size() - 2);
    EXPECT_EQ("/ws/v2/search.php", moved.path);
    EXPECT_EQ(QStringLiteral("quickSearch"), moved.soapMethod);
    // The namespace follows the overridden path as a full address, so changing a row's path also
    // changes what the server sees inside the envelope.
    EXPECT_EQ(QStringLiteral("http://%1/ws/v2/search.php").arg(server.hostAndPort()), moved.soapNamespace);
    // A row without a method keeps its built-in pair.
    EXPECT_EQ("/ws/searchService.php", calls.last().path);
    EXPECT_EQ(QStringLiteral("doDelaySearch"), calls.last().soapMethod);
}

TEST_F(ServerInterfaceOverrides, ASecondLogInWhileOneIsInProcessIsRefused)
{
    Behaviour slow;
    slow.delayMs = 200;
    server.queueBehaviour(slow);
    QSignalSpy spy(client.get(), &ServerInterface::loginReceived);
    const int first = client->login(QStringLiteral("a@b.c"), QStringLiteral("p"), SearchPreferences(), QString());
    // The refused call gets no sequence number, only -1, and no signal follows. Callers must check
    // for it and not wait for an answer.
    EXPECT_EQ(-1, client->login(QStringLiteral("x@y.z"), QStringLiteral("q"), SearchPreferences(), QString()));
    const ControlData reply = next(spy);
    EXPECT_EQ(first, reply.seqNum);
    EXPECT_EQ(0, reply.errCode);
    EXPECT_FALSE(spy.wait(100));
    EXPECT_TRUE(logText().contains(QStringLiteral("Ignore login request as another login is in process")));
    // The refused attempt must not leave its own user name behind in place of the first one.
    EXPECT_EQ(QStringLiteral("a@b.c"), client->userName());
}

// Answers small on the wire whose DOM would cost minutes and gigabytes.
TEST_F(ServerInterfaceLifeCycle, AnswersThatWouldCostTheDomTooMuchAreRefusedAtOnce)
{
    ASSERT_TRUE(logIn());
    QSignalSpy spy(client.get(), &ServerInterface::searchReceived);
    const QByteArray open = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>";
    const QByteArray close = "</e:Body></e:Envelope>";
    // The second argument goes in front of the envelope, the only place where a document type may
    // stand.
    const auto answer = [&](const QByteArray& inside, const QByteArray& before = QByteArray()) {
        Behaviour behaviour;
        behaviour.body = before + open + inside + close;
        behaviour.gzip = Behaviour::GzipAlways;
        return behaviour;
    };
    // Numbered names, a0 to a199999, because XML forbids the same attribute twice on one element.
    // Duplicates would be refused as malformed before the count mattered.
    QByteArray manyAttributes = "<r";
    for (int i = 0; i < 200000; ++i)
        manyAttributes += " a" + QByteArray::number(i) + "=''";
    manyAttributes += "/>";
    // Each row is refused by a different count, and "why" is the piece of the log that tells
    // which. With two attributes per element, the fourth row passes 50000 attributes at element
    // 25001, well before its elements reach their own limit.
    const struct {
        const char* name;
        Behaviour behaviour;
        const char* why;
    } rows[] = {
        // About 16 KB gzipped, 16 MB inflated.
        { "flat elements", answer("<r>" + QByteArray("<a/>").repeated(4000000) + "</r>"),
          "more than 50000 elements and other nodes" },
        { "comments", answer("<r>" + QByteArray("<!---->").repeated(2000000) + "</r>"), "more than 50000 elements" },
        { "attributes of one element", answer(manyAttributes), "more than 256 attributes on one element" },
        { "attributes of many elements", answer("<r>" + QByteArray("<a b='' c=''/>").repeated(500000) + "</r>"),
          "more than 50000 attributes" },
        // 64 KB that expand to 80 million characters.
        { "entities",
          answer("<r>" + QByteArray("&a;").repeated(20000) + "</r>",
                 "<!DOCTYPE e:Envelope [<!ENTITY a \"" + QByteArray(4000, 'x') + "\">]>"),
          "a document type with declarations" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Marks where this row's log begins. Without it the second row would pass on the first
        // row's message, which contains the same words.
        const int logStart = logText().size();
        server.queueBehaviour(row.behaviour);
        const int number = searchCasa();
        // Before any DOM was built: the old reader took minutes over these.
        const ControlData reply = next(spy);
        EXPECT_EQ(number, reply.seqNum);
        EXPECT_EQ(ServerInterface::PlatformError, reply.errCode);
        EXPECT_TRUE(logText().mid(logStart).contains(QLatin1String(row.why))) << row.why;
        server.clearBehaviours();
    }
    expectSearchesStillAnswered(spy);
}

TEST_F(ServerInterfaceLifeCycle, TheDeveloperOverridesSetTheBoundsOfAnswers)
{
    ASSERT_TRUE(logIn());
    QSignalSpy spy(client.get(), &ServerInterface::searchReceived);
    // The answer for "casa": some 130 elements and texts, 70 attributes, 7
    // levels deep.
    const struct {
        const char* name;
        int depth;
        int nodes;
        int attributes;
        int errCode;
    } rows[] = {
        { "defaults", maxXmlNesting, defaultMaxXmlNodes, defaultMaxXmlAttributes, 0 },
        { "ten nodes", maxXmlNesting, 10, defaultMaxXmlAttributes, ServerInterface::PlatformError },
        { "ten attributes", maxXmlNesting, defaultMaxXmlNodes, 10, ServerInterface::PlatformError },
        { "three levels", 3, defaultMaxXmlNodes, defaultMaxXmlAttributes, ServerInterface::PlatformError },
        { "room for the answer", 8, 200, 200, 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        XmlBounds bounds;
        bounds.maxDepth = row.depth;
        bounds.maxNodes = row.nodes;
        bounds.maxAttributes = row.attributes;
        // Set between two searches of the same client, so new bounds have to take effect on the
        // next answer without a new log-in.
        TestingSettings::instance()->setXmlBounds(bounds);
        const int number = searchCasa();
        const ControlData reply = next(spy);
        EXPECT_EQ(number, reply.seqNum);
        EXPECT_EQ(row.errCode, reply.errCode);
        // A refused answer must not leave a partial count: either all 3 results arrive or none.
        EXPECT_EQ(row.errCode == 0 ? 3 : 0, reply.search.resultCount);
    }
}

TEST_F(ServerInterfaceLifeCycle, AStyleSheetBeyondTheBoundsFailsTheLogInThatAskedForIt)
{
    qputenv("ZELTO_FORCE_ONLINE", "1");
    // login() turns a call away with -1 while another log-in is marked as in process, so the mark
    // is cleared first.
    client->setLoginInProcess(false);
    Behaviour flat;
    // A million elements side by side, 20 times the default bound. The sheet is well formed and
    // shallow, so only its count can get it refused.
    flat.body = "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                + QByteArray("<a/>").repeated(1000000) + "</xsl:stylesheet>";
    // Queued before the log-in, whose first request is for a style sheet, so the oversized body
    // goes to that sheet and not to the log-in call.
    server.queueBehaviour(flat);
    server.clearRequests();
    QSignalSpy logins(client.get(), &ServerInterface::loginReceived);
    QSignalSpy sheets(client.get(), &ServerInterface::xslResultsReceived);
    const int logStart = logText().size();
    const int number = client->login(QStringLiteral("ana@example.org"), QStringLiteral("secreto"),
                                     SearchPreferences(), QString());
    qputenv("ZELTO_FORCE_ONLINE", "0");
    const ControlData reply = next(logins);
    EXPECT_EQ(number, reply.seqNum);
    // The failed sheet ends the log-in itself, under the number that login() returned. A caller
    // waiting for loginReceived is therefore not left hanging.
    EXPECT_EQ(ServerInterface::PlatformError, reply.errCode);
    EXPECT_EQ(0, sheets.count());
    EXPECT_EQ(1, server.requestCount());  // the English sheet, nothing else
    EXPECT_TRUE(logText().mid(logStart).contains(
        QLatin1String("Result style sheet refused: more than 50000 elements and other nodes")));
}

TEST_F(ServerInterfaceLifeCycle, StyleSheetsMayDeclareEntitiesAndAreCountedAgainstTheOverrides)
{
    // XML itself doesn't define nbsp, so a sheet that uses it has to declare it. The same kind of
    // declaration gets a search answer refused, which is why sheets need a rule of their own.
    const QByteArray withEntity = "<!DOCTYPE xsl:stylesheet [<!ENTITY nbsp \"&#160;\">]>"
                                  "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                                  "<xsl:template match='/'><p>&nbsp;</p></xsl:template></xsl:stylesheet>";
    const struct {
        const char* name;
        int nodes;
        bool arrives;
    } rows[] = {
        { "with room", defaultMaxXmlNodes, true },
        { "with two nodes", 2, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        XmlBounds bounds;
        bounds.maxNodes = row.nodes;
        TestingSettings::instance()->setXmlBounds(bounds);
        Behaviour sheet;
        sheet.body = withEntity;
        server.queueBehaviour(sheet);
        QSignalSpy spy(client.get(), &ServerInterface::xslResultsReceived);
        client->requestXsls();
        if (row.arrives) {
            ASSERT_TRUE(waitUntil([&] { return spy.size() == 5; }));
            // The text arrives as it was sent, with the declaration in place and the entity not
            // expanded.
            EXPECT_EQ(QString::fromLatin1(withEntity), spy.at(0).at(1).toString());
        } else {
            // No signal reports the refusal to this caller, so the test waits for the line in the
            // log. The row before it logs no refusal, so the match can only come from this one.
            ASSERT_TRUE(waitUntil([&] { return logText().contains(QLatin1String("Result style sheet refused")); }));
            EXPECT_EQ(0, spy.count());
        }
        server.clearBehaviours();
    }
}

}  // namespace
