// Log-in, installation ID, log-out and the corporate log-in with the
// requests it holds, against the stand-in web service over loopback.

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include "StandInClientFixture.h"
#include "core/MessageCipher.h"
#include "core/SystemUtils.h"
#include "desktop/MachineId.h"
#include "platform/Registry.h"

namespace {

QJsonObject credentialsOf(const RecordedRequest& request)
{
    return QJsonDocument::fromJson(
               request.openedTokens.value(QStringLiteral("authenticationToken")).toString().toUtf8())
        .object();
}

// What went over the wire: SOAP methods, and "xsl:<lang>" for style sheets.
QStringList wire(const QList<RecordedRequest>& requests)
{
    // Requests without a SOAP method are taken for style sheets. Dropping the first five
    // characters of their query leaves the language code, as in "xsl:en".
    QStringList calls;
    for (const RecordedRequest& request : requests) {
        if (!request.soapMethod.isEmpty())
            calls << request.soapMethod;
        else
            calls << QStringLiteral("xsl:") + QString::fromLatin1(request.query.mid(5));
    }
    return calls;
}

// The order counts, because tests compare whole lists of calls and not just their members.
const QStringList kSheets{"xsl:en", "xsl:es", "xsl:ca", "xsl:ru", "xsl:it"};

class ServerInterfaceLogin : public StandInClientFixture
{
};

TEST_F(ServerInterfaceLogin, TheInstallationIdIsRequestedOnceAndKept)
{
    webService->setInstallationId(QStringLiteral("INST-4711"));
    QSignalSpy logins(client.get(), &ServerInterface::loginReceived);
    // The client has no installation ID yet, so this call has to fetch one before loginDesktop can
    // go out. The number returned here must still be the one the final answer carries.
    const int number = client->login(QStringLiteral("ana@example.org"), QStringLiteral("secreto"),
                                     SearchPreferences(), QStringLiteral("camp"));
    const ControlData reply = next(logins);
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(0, reply.errCode);
    EXPECT_EQ(ServerInterface::Login, reply.opCode);

    QList<RecordedRequest> calls = server.requests();
    // The full sequence for a first log-in: the ID, then the five style sheets, then the log-in
    // itself, seven requests in all.
    const QStringList expected = QStringList{"getMachineID"} + kSheets + QStringList{"loginDesktop"};
    EXPECT_EQ(expected, wire(calls));
    // The first call identifies the machine by its MachineId. The ID given in return is what
    // loginDesktop then sends as machineIDToken.
    EXPECT_EQ(MachineId().id(), calls.first().openedTokens.value(QStringLiteral("installationToken")).toString());
    const RecordedRequest& login = calls.last();
    EXPECT_EQ(QStringLiteral("INST-4711"), login.openedTokens.value(QStringLiteral("machineIDToken")).toString());
    EXPECT_EQ(QStringLiteral("1.0"), login.soapArguments.value(QStringLiteral("version")).toString());
    EXPECT_EQ(QStringLiteral("camp"), login.soapArguments.value(QStringLiteral("campaignId")).toString());
    // Only the number of preferences is checked here, not their values.
    EXPECT_EQ(16, login.soapArguments.value(QStringLiteral("preferences")).toMap().size());

    // Kept by the client and in the saved settings.
    EXPECT_EQ(QStringLiteral("INST-4711"), client->installationId());
    EXPECT_EQ(QStringLiteral("INST-4711"), Settings::instance()->installationId());
    EXPECT_TRUE(QFileInfo::exists(QDir(dataDir.path()).filePath(QStringLiteral("settings.xml"))));

    // Later log-ins, of this client and of a new one, send it unasked.
    server.clearRequests();
    // The test clears the flag by hand before it logs in again. After a failed installation ID the
    // client is expected to have cleared it by itself, as the next test checks.
    client->setLoginInProcess(false);
    ASSERT_TRUE(logIn());
    // The assignment destroys the first client, so the logins spy above hears nothing from here
    // on. The new client must get the ID from what was kept outside the old one.
    client = std::make_unique<ServerInterface>();
    ASSERT_TRUE(logIn());
    // An exact match rules out a second getMachineID and also a second round of style sheets, for
    // the old client and for the new one.
    EXPECT_EQ((QStringList{"loginDesktop", "loginDesktop"}), wire(server.requests()));
    EXPECT_EQ(QStringLiteral("INST-4711"),
              server.requests().last().openedTokens.value(QStringLiteral("machineIDToken")).toString());
}

TEST_F(ServerInterfaceLogin, AFailedInstallationIdFailsTheWaitingLogIn)
{
    QSignalSpy logins(client.get(), &ServerInterface::loginReceived);
    Behaviour refused;
    // The service reports errors as negative codes. The client is expected to turn this one into
    // 301.
    refused.outputCode = -301;
    Behaviour missing;
    missing.fixture = QStringLiteral("getMachineID-missing-members.xml");
    Behaviour closed;
    closed.action = Behaviour::CloseMidAnswer;
    struct Row {
        const char* name;
        QList<Behaviour> behaviours;
        int errCode;
    };
    // Each row breaks the getMachineID answer in another way. The lost connection is queued twice,
    // so that a second attempt would meet the same loss instead of a good answer.
    const Row rows[] = {
        {"service code", {refused}, 301},
        {"members missing", {missing}, ServerInterface::PlatformError},
        {"connection lost twice", {closed, closed}, ServerInterface::ConnectionError},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        for (const Behaviour& behaviour : row.behaviours)
            server.queueBehaviour(behaviour);
        const int number = client->login(QStringLiteral("a@b.c"), QStringLiteral("p"), SearchPreferences(), {});
        // A positive number is handed out even though the log-in itself is still waiting for the
        // installation ID.
        ASSERT_GT(number, 0);
        const ControlData reply = next(logins);
        EXPECT_EQ(number, reply.seqNum);
        // The failure is reported as the answer to the log-in, with its number and operation code,
        // although the request that failed was getMachineID.
        EXPECT_EQ(ServerInterface::Login, reply.opCode);
        EXPECT_EQ(row.errCode, reply.errCode);
        EXPECT_FALSE(client->isLoginInProcess());
        EXPECT_TRUE(client->userName().isEmpty());
        // The log-in must never be sent without an ID, and no ID may be left behind, or the next
        // row would skip the request it wants to break.
        EXPECT_TRUE(soapCalls(QStringLiteral("loginDesktop")).isEmpty());
        EXPECT_TRUE(client->installationId().isEmpty());
        // Drops whatever the row did not use up, so that it cannot spoil the answers of the next
        // row.
        server.clearBehaviours();
    }
    // The next log-in asks again, under its own number.
    server.clearRequests();
    // Succeeds only if the failures above left no lasting state. With no ID stored, getMachineID
    // has to be the first request again.
    ASSERT_TRUE(logIn());
    EXPECT_EQ(QStringLiteral("getMachineID"), server.requests().first().soapMethod);
}

TEST_F(ServerInterfaceLogin, LogInAnswersAndTheirErrors)
{
    ASSERT_TRUE(logIn());  // the installation ID is known from here on
    QSignalSpy logins(client.get(), &ServerInterface::loginReceived);
    QSignalSpy css(client.get(), &ServerInterface::cssChanged);
    // An absent code leaves the output code of the answer unset in the behaviour, while a given
    // one is put in its place.
    const auto behaviour = [](const char* fixture, std::optional<int> code) {
        Behaviour b;
        b.fixture = QLatin1String(fixture);
        b.outputCode = code;
        return b;
    };
    struct Row {
        const char* name;
        Behaviour behaviour;
        int errCode;
        bool cssChanged;
        bool keepsCredentials;
    };
    // The same error code can go with different outcomes. An answer without the ads member gives 2
    // but still counts as a log-in, with new style sheets and the user name kept. A token that
    // does not open and a SOAP fault also give 2, yet keep nothing. A negative code the client
    // does not know becomes 300, as -999 does here.
    const Row rows[] = {
        {"success", behaviour("", {}), 0, true, true},
        {"positive code is a warning", behaviour("", 5), 0, true, true},
        {"wrong password", behaviour("", -301), 301, false, false},
        {"unknown negative code", behaviour("", -999), 300, false, false},
        {"no ads member", behaviour("loginDesktop-no-ads.xml", {}), 2, true, true},
        {"token that does not open", behaviour("loginDesktop-bad-token.xml", {}), 2, false, false},
        {"SOAP fault", behaviour("fault-200.xml", {}), 2, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Emptied for each row, so that the count below is that of this log-in alone.
        css.clear();
        server.queueBehaviour(row.behaviour);
        const int number = client->login(QStringLiteral("ana@example.org"), QStringLiteral("pw"),
                                         SearchPreferences(), QString());
        const ControlData reply = next(logins);
        EXPECT_EQ(number, reply.seqNum);
        EXPECT_EQ(row.errCode, reply.errCode);
        // The signal must come exactly once or not at all. Any other count reads as not changed
        // and fails the rows that expect a change.
        EXPECT_EQ(row.cssChanged, css.count() == 1);
        // The style sheets travel in the reply only when the code is 0. The row without ads
        // therefore signals a change but has an empty css in its reply.
        EXPECT_EQ(row.errCode == 0, !reply.css.isEmpty());
        // The rows before "wrong password" leave this same user name in the client, so the failing
        // rows also show that a refused log-in drops the earlier name.
        EXPECT_EQ(row.keepsCredentials, client->userName() == QStringLiteral("ana@example.org"));
        // Another 20 ms must pass without a signal, which shows that one log-in is not answered
        // twice.
        EXPECT_FALSE(logins.wait(20));
        client->setLoginInProcess(false);
        server.clearBehaviours();
    }
    // The log is read once after the loop and holds the messages of all the rows.
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("adsType is not valid")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error decrypting sessionToken")));
    // The log may say that a token could not be opened, but must not contain the token itself.
    EXPECT_FALSE(log.contains(QStringLiteral("not-a-sealed-token")));
}

// Header names are case-blind: behind a front end that writes them in
// lower case, gzip answers are still inflated and the log-in succeeds. An
// answer in a coding the client did not ask for fails as a platform error.
TEST_F(ServerInterfaceLogin, HeaderNamesInAnyCaseAndCodingsNotAskedFor)
{
    struct Row {
        const char* name;
        bool lowerCase;
        QByteArray contentEncoding;
        bool loggedIn;
    };
    // The two header spellings are crossed with the two codings, so a failure shows whether the
    // spelling or the coding caused it.
    const Row rows[] = {
        { "names in lower case, gzip", true, QByteArray(), true },
        { "names as usual, gzip", false, QByteArray(), true },
        { "a coding not asked for", false, QByteArray("br"), false },
        { "the same in lower case", true, QByteArray("br"), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Behaviour behaviour;
        behaviour.lowerCaseHeaderNames = row.lowerCase;
        behaviour.contentEncoding = row.contentEncoding;
        // Set as the default and not queued, because one log-in can take several requests. The
        // first row also has to fetch the installation ID and the style sheets under the same
        // headers.
        server.setDefaultBehaviour(behaviour);
        server.clearRequests();
        // Starts at a value that is neither success nor the expected error, so an untouched
        // variable would be noticed.
        int errCode = -1;
        EXPECT_EQ(row.loggedIn, logIn(QStringLiteral("ana@example.org"), QStringLiteral("secreto"), &errCode));
        if (!row.loggedIn) {
            EXPECT_EQ(int(ServerInterface::PlatformError), errCode);
        }
        const QList<RecordedRequest> calls = soapCalls(QStringLiteral("loginDesktop"));
        // Also holds for the rows that fail: the log-in request did go out, and it was the answer
        // that was turned down. It guards the call to last() below as well.
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_EQ(QByteArray("gzip"), calls.last().header("Accept-Encoding"));
    }
    server.setDefaultBehaviour(Behaviour());
    EXPECT_TRUE(logText().contains(QStringLiteral("in an encoding not asked for (br)")));
}

TEST_F(ServerInterfaceLogin, APasswordWithQuotesAndBackslashesLogsIn)
{
    const QString user = QStringLiteral("o'brien\"@example.org");
    const QString password = QStringLiteral("\"\\\\\"}{,\\u0041 ñ");
    webService->setAccount(user, password);
    ASSERT_TRUE(logIn(user, password));
    const QJsonObject credentials = credentialsOf(soapCalls(QStringLiteral("loginDesktop")).first());
    EXPECT_EQ(user, credentials.value(QStringLiteral("un")).toString());
    EXPECT_EQ(password, credentials.value(QStringLiteral("pwd")).toString());
    // The parsed object says nothing about the order of the members, so the text is checked too:
    // "un" comes first, "pwd" after it, with no spaces around the colons.
    const QString plain = soapCalls(QStringLiteral("loginDesktop")).first().openedTokens.value(
        QStringLiteral("authenticationToken")).toString();
    EXPECT_TRUE(plain.startsWith(QStringLiteral("{\"un\":")));
    EXPECT_TRUE(plain.contains(QStringLiteral(",\"pwd\":")));
    EXPECT_FALSE(logText().contains(password));
}

TEST_F(ServerInterfaceLogin, ALogOutClosesTheSessionAlsoDuringARequest)
{
    ASSERT_TRUE(logIn());
    // Remembered now, because the log-out must name this very session even after the client has
    // forgotten its user.
    const QString session = webService->lastIssuedSession();
    server.clearRequests();
    Behaviour slow;
    slow.delayMs = 1500;  // still on the wire when the log-out comes, however busy the machine
    server.queueBehaviour(slow);
    QSignalSpy searches(client.get(), &ServerInterface::searchReceived);
    QSignalSpy logouts(client.get(), &ServerInterface::logoutReceived);
    const int search = searchCasa();
    // Waits until the search has reached the server and taken the slow behaviour. Otherwise the
    // log-out could arrive first and be the one delayed.
    ASSERT_TRUE(waitUntil([this] { return server.requestCount() == 1; }));
    const int logout = client->logout();
    // The user is forgotten at once, without waiting for the service to answer the log-out.
    EXPECT_TRUE(client->userName().isEmpty());
    EXPECT_FALSE(client->isLoginInProcess());

    const ControlData bye = next(logouts);
    EXPECT_EQ(logout, bye.seqNum);
    EXPECT_EQ(0, bye.errCode);
    // The log-out does not cancel the search already under way. Its answer still arrives, under
    // its own number and without an error.
    const ControlData found = next(searches);
    EXPECT_EQ(search, found.seqNum);
    EXPECT_EQ(0, found.errCode);
    // The record is complete once the stand-in has answered.
    ASSERT_TRUE(waitUntil([this] { return !webService->isLiveSession(webService->lastIssuedSession()); }));
    // value(1) gives an empty record while there is no second request yet, so polling is harmless
    // where at(1) would be out of range.
    ASSERT_TRUE(waitUntil([this] { return !server.requests().value(1).soapMethod.isEmpty(); }));
    const QList<RecordedRequest> calls = server.requests();
    EXPECT_EQ(QStringLiteral("logoutWS"), calls.at(1).soapMethod);
    EXPECT_EQ(session, calls.at(1).openedTokens.value(QStringLiteral("sessionToken")).toString());
    ASSERT_TRUE(waitUntil([&] { return !webService->isLiveSession(session); }));

    // Requests after it carry an empty session.
    QSignalSpy accounts(client.get(), &ServerInterface::getAccountInfoReceived);
    client->getAccountInfo();
    // The service answers a request without a session with the code for an expired one, 302.
    EXPECT_EQ(302, next(accounts).errCode);
    EXPECT_EQ(QString(), server.requests().last().openedTokens.value(QStringLiteral("sessionToken")).toString());
}

// A request sent without a session, and without a user to log in with, is
// answered with the expired session at once: no log-in goes out with an
// empty user. A later log-in that waits for the installation ID answers
// under its own number and keeps its session.
TEST_F(ServerInterfaceLogin, ALogInAfterARequestWithoutAUserKeepsItsNumberAndSession)
{
    QSignalSpy lists(client.get(), &ServerInterface::getContentsReceived);
    const int asked = client->getContents(0, false);
    const ControlData expired = next(lists);
    EXPECT_EQ(asked, expired.seqNum);
    EXPECT_EQ(302, expired.errCode);
    EXPECT_EQ((QStringList{"getContents"}), wire(server.requests()));
    // Nothing may stay held back, since no later answer would release it.
    EXPECT_FALSE(client->awaitsAnswers());
    // The second half needs this: only without an ID does the log-in have to wait for
    // getMachineID.
    ASSERT_TRUE(client->installationId().isEmpty());

    client->setLoginInProcess(false);
    QSignalSpy logins(client.get(), &ServerInterface::loginReceived);
    const int number = client->login(QStringLiteral("ana@example.org"), QStringLiteral("secreto"),
                                     SearchPreferences(), QString());
    const ControlData reply = next(logins);
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(0, reply.errCode);
    client->setLoginInProcess(false);
    QSignalSpy accounts(client.get(), &ServerInterface::getAccountInfoReceived);
    client->getAccountInfo();
    // The same kind of request that fails with 302 when there is no session succeeds here, so the
    // session from the log-in was kept.
    EXPECT_EQ(0, next(accounts).errCode);
}

// A corporate installation: its installation data names a profile.
class ServerInterfaceCorporate : public StandInClientFixture
{
protected:
    // The registry directory is set before the base set-up, so whatever that creates already sees
    // it. The installation data must be written before load(), and the client comes last so that
    // it starts with corporate settings.
    void SetUp() override
    {
        ASSERT_TRUE(registryDir.isValid());
        previousRegistry = qgetenv("ZELTO_REGISTRY_DIR");
        qputenv("ZELTO_REGISTRY_DIR", registryDir.path().toUtf8());
        StandInClientFixture::SetUp();
        QByteArray sealed;
        // Profile 2 makes the installation corporate. The password goes through two layers of
        // escaping, C++ and JSON, and ends up as c"orp, so a quote is tested on this path too.
        ASSERT_TRUE(sealMessage("{\"profile\": 2, \"userlogin\": \"corp@example.org\", \"userpwd\": \"c\\\"orp\", "
                                "\"proxyhost\": \"\", \"proxyport\": \"\", \"proxylogin\": \"\", \"proxypwd\": \"\", "
                                "\"updateurl\": \"\"}",
                                sealed));
        ASSERT_TRUE(Registry::writeString(Registry::LocalMachine, QStringLiteral("SOFTWARE\\Orvantis\\Zelto"),
                                          QStringLiteral("ZD_DATA"), QString::fromLatin1(sealed)));
        Settings::instance()->save();  // no first-run work in load()
        Settings::instance()->load();
        ASSERT_TRUE(Settings::instance()->isCorporate());
        // With an ID in place the corporate log-in needs no getMachineID. The first test below
        // clears it again to get the longer path.
        Settings::instance()->setInstallationId(QStringLiteral("INST-CORP"));
        // This flag lives outside the client, so a new client does not reset it. Each test has to
        // start as if no content list had been requested.
        setHasRequestedSettingsCorporate(false);
        client = std::make_unique<ServerInterface>();
    }

    // The directory is emptied first and Settings reloaded while the variable still points there,
    // so the shared object lets go of the corporate data. Only then is the earlier registry
    // directory put back.
    void TearDown() override
    {
        QDir(registryDir.path()).removeRecursively();
        Settings::instance()->load();
        qputenv("ZELTO_REGISTRY_DIR", previousRegistry);
        setHasRequestedSettingsCorporate(false);
        StandInClientFixture::TearDown();
    }

    QTemporaryDir registryDir;
    QByteArray previousRegistry;
};

TEST_F(ServerInterfaceCorporate, ASearchWaitsForTheCorporateLogInAndKeepsItsNumber)
{
    // Without an installation ID, so that more requests come in between.
    Settings::instance()->setInstallationId(QString());
    // The client from SetUp was created while the settings still had an ID. The replacement must
    // exist before the spies, which stay tied to the client they were given.
    client = std::make_unique<ServerInterface>();
    QSignalSpy corporate(client.get(), &ServerInterface::loginCorporateReceived);
    QSignalSpy searches(client.get(), &ServerInterface::searchReceived);
    // There is no session yet, so the search is held while the client logs in by itself. The
    // number is handed out now and must survive the wait.
    const int number = client->search(QStringLiteral("casa"), QString(), true, true, false, 0, QStringLiteral("es"));
    const ControlData login = next(corporate);
    EXPECT_EQ(0, login.errCode);
    EXPECT_TRUE(client->hasCorporateSession());
    const ControlData found = next(searches);
    EXPECT_EQ(number, found.seqNum);
    EXPECT_EQ(0, found.errCode);
    EXPECT_EQ(3, found.search.resultCount);
    // The style sheets are fetched twice, once after the ping and once after the installation ID.
    // The held search goes out last, after the log-in it waited for.
    const QStringList expected = QStringList{"ping"} + kSheets + QStringList{"getMachineID"} + kSheets
                                 + QStringList{"loginDesktopCorporate", "doDelaySearch"};
    EXPECT_EQ(expected, wire(server.requests()));
    const QJsonObject credentials = credentialsOf(soapCalls(QStringLiteral("loginDesktopCorporate")).first());
    EXPECT_EQ(QStringLiteral("corp@example.org"), credentials.value(QStringLiteral("un")).toString());
    EXPECT_EQ(QStringLiteral("c\"orp"), credentials.value(QStringLiteral("pwd")).toString());

    // With the session open, requests go straight out.
    server.clearRequests();
    QSignalSpy contents(client.get(), &ServerInterface::getContentsReceived);
    const int list = client->getContents(1, false);
    EXPECT_EQ(list, next(contents).seqNum);
    // No new ping or log-in appears, so the open session is reused.
    EXPECT_EQ(QStringList{"getContents"}, wire(server.requests()));
}

TEST_F(ServerInterfaceCorporate, AFailedCorporateLogInAnswersTheHeldRequest)
{
    webService->setAccount(QStringLiteral("someone@else"), QStringLiteral("x"));
    QSignalSpy corporate(client.get(), &ServerInterface::loginCorporateReceived);
    QSignalSpy contents(client.get(), &ServerInterface::getContentsReceived);
    const int number = client->getContents(1, false);
    const ControlData login = next(corporate);
    EXPECT_EQ(301, login.errCode);
    const ControlData list = next(contents);
    EXPECT_EQ(number, list.seqNum);
    // The held request must fail, but which code it gets is left open.
    EXPECT_NE(0, list.errCode);
    EXPECT_FALSE(client->hasCorporateSession());
    EXPECT_FALSE(client->isLoginInProcess());
    // The held request is answered by the client alone and never reaches the service.
    EXPECT_TRUE(soapCalls(QStringLiteral("getContents")).isEmpty());

    // An unreachable ping fails the log-in and what waited, nothing hangs.
    Behaviour closed;
    closed.action = Behaviour::CloseMidAnswer;
    server.queueBehaviour(closed);
    server.queueBehaviour(closed);
    QSignalSpy searches(client.get(), &ServerInterface::searchReceived);
    // The failed log-in above left no session, so this search starts a new one, beginning with the
    // ping that is now cut off.
    const int search = client->search(QStringLiteral("casa"), QString(), true, true, false, 0, QStringLiteral("es"));
    EXPECT_EQ(ServerInterface::ConnectionError, next(corporate).errCode);
    const ControlData failed = next(searches);
    EXPECT_EQ(search, failed.seqNum);
    EXPECT_NE(0, failed.errCode);
}

TEST_F(ServerInterfaceCorporate, TheFirstCorporateSearchFetchesTheContentListUnderItsNumber)
{
    QSignalSpy searches(client.get(), &ServerInterface::searchReceived);
    QSignalSpy contents(client.get(), &ServerInterface::getContentsReceived);
    // The caller passes no services. With no content list requested so far, the client first
    // fetches one and fills in the services from it.
    const int number = client->searchInServicesCorporate(QStringLiteral("casa"), QStringLiteral("ctx"),
                                                         QStringList(), true, true, false, 1, QStringLiteral("es"));
    const ControlData found = next(searches);
    EXPECT_EQ(number, found.seqNum);
    EXPECT_EQ(0, found.errCode);
    // The content list was fetched for the client's own use, so its answer is not announced to the
    // caller.
    EXPECT_EQ(0, contents.count());
    EXPECT_TRUE(hasRequestedSettingsCorporate());
    const QList<RecordedRequest> search = soapCalls(QStringLiteral("searchInServicesCorporate"));
    ASSERT_EQ(1, search.size());
    // These IDs come from the fetched content list, as the call itself named none.
    EXPECT_EQ((QStringList{"101", "102"}), search.first().soapArguments.value(QStringLiteral("services")).toStringList());
    EXPECT_EQ(QStringLiteral("ctx"), search.first().soapArguments.value(QStringLiteral("context")).toString());
    const QStringList calls = wire(server.requests());
    const QStringList tail{"getContents", "searchInServicesCorporate"};
    // Comparing from getContents on leaves out the log-in requests and shows that nothing comes
    // between the list and the search.
    EXPECT_EQ(tail, calls.mid(calls.indexOf(QStringLiteral("getContents"))));
    EXPECT_EQ(2, Settings::instance()->contents().size());
}

}  // namespace
