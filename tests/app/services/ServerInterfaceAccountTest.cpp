// The account, contents and style operations against the stand-in web
// service: what each request carries, and each answer's success and error
// codes.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

#include "StandInCipher.h"
#include "StandInClientFixture.h"
#include "core/Settings.h"

namespace {

// Starts a test with an open session and an empty record of requests, so that counts and positions
// in that record speak of the tested operation alone. The helpers below work through the client
// and wait for its signal.
class ServerInterfaceAccount : public StandInClientFixture
{
protected:
    void SetUp() override
    {
        StandInClientFixture::SetUp();
        ASSERT_TRUE(logIn());
        // The log-in has left requests of its own, which would otherwise be counted with those of
        // the test.
        server.clearRequests();
    }

    RecordedRequest lastCall() const { return server.requests().value(server.requestCount() - 1); }

    // "id+" or "id-" per content of the list the service answers now, in
    // its order; "error N" when it fails.
    QStringList listNow()
    {
        // The spy has to exist before the call, since it records just the signals emitted after
        // its creation.
        QSignalSpy lists(client.get(), &ServerInterface::getContentsReceived);
        client->getContents(1, false);
        const ControlData reply = next(lists);
        if (reply.errCode != 0)
            return {QStringLiteral("error %1").arg(reply.errCode)};
        QStringList list;
        // Also checks the numbering: positions count from 0 without gaps, so the second content
        // carries "1".
        for (int i = 0; i < reply.contents.size(); ++i) {
            const ServerInterface::Content& content = reply.contents.at(i);
            list << content.serviceId + (content.active ? "+" : "-");
            EXPECT_EQ(QString::number(i), content.sortOrder) << content.serviceId.toStdString();
        }
        return list;
    }

    // Sends the list ("id+" active, "id-" not) as the library does; the
    // answer's errCode.
    int update(const QStringList& list)
    {
        ServerInterface::Contents contents;
        for (const QString& entry : list) {
            ServerInterface::Content content;
            // The last character is the flag: "102-" becomes service id 102 with active false.
            content.serviceId = entry.chopped(1);
            // The prefix marks names sent by the client. The test of kept order and flags looks
            // for it to tell them from the names the service gave.
            content.productName = QStringLiteral("Nombre ") + content.serviceId;
            content.active = entry.endsWith(QLatin1Char('+'));
            contents.append(content);
        }
        QSignalSpy updates(client.get(), &ServerInterface::updateContentsReceived);
        client->updateContents(contents);
        return next(updates).errCode;
    }
};

// Posts an updateContents call written by hand (arguments as XML) under the
// client's session; the answer's HTTP status and body.
struct RawAnswer {
    // Stays 0 when no answer came within the wait, so a comparison with 200 or 500 then fails.
    int status = 0;
    QByteArray body;
    // Searches the text instead of parsing it, and allows for attributes in the tag. A body
    // without a numeric outputCode gives an empty string, which differs from "0".
    QString outputCode() const
    {
        return QRegularExpression(QStringLiteral("<outputCode[^>]*>(-?[0-9]+)<"))
            .match(QString::fromUtf8(body))
            .captured(1);
    }
};

// Bypasses the client, which numbers contents and drops repeated ones itself, so that malformed
// lists can reach the service. Blocks for up to 30 seconds in the spy's event loop and reads the
// reply before deleting it.
RawAnswer postRaw(const QString& hostAndPort, const QByteArray& body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("http://%1/ws/contentOrderService.php").arg(hostAndPort)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=utf-8"));
    QNetworkReply* reply = manager.post(request, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    RawAnswer answer;
    if (finished.wait(30000)) {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
    }
    delete reply;
    return answer;
}

// The arguments go in as they stand, without escaping, so the caller has to pass well-formed XML
// where the call is meant to be understood.
QByteArray updateEnvelope(const QString& arguments)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
               "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
               "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
               "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body>"
               "<m:updateContents xmlns:m=\"http://127.0.0.1/ws/contentOrderService.php\">%1</m:updateContents>"
               "</SOAP-ENV:Body></SOAP-ENV:Envelope>")
        .arg(arguments)
        .toUtf8();
}

QString contentsArray(const QStringList& contents)
{
    QString items;
    for (const QString& content : contents)
        items += QStringLiteral("<content xsi:type=\"ns1:Content\">%1</content>").arg(content);
    // The items go in after the size, so a percent sign in them is not taken for a place marker.
    return QStringLiteral("<contents xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns1:Content[%1]\">%2</contents>")
        .arg(contents.size())
        .arg(items);
}

// Takes order and flag as text, so that a row can send values such as "first" or "maybe" that
// typed parameters would not let through.
QString content(const QString& serviceId, const QString& sortOrder, const QString& active)
{
    return QStringLiteral("<serviceId xsi:type=\"xsd:string\">%1</serviceId>"
                          "<productName xsi:type=\"xsd:string\">P</productName>"
                          "<sortOrder xsi:type=\"xsd:string\">%2</sortOrder>"
                          "<active xsi:type=\"xsd:boolean\">%3</active>")
        .arg(serviceId, sortOrder, active);
}

// Runs one row per operation: makes the call, waits for its signal, then compares what the service
// received with the row. No behaviour is queued, so the service answers normally and error 0 is
// expected.
TEST_F(ServerInterfaceAccount, EachOperationSendsItsArgumentsAndReadsItsAnswer)
{
    // call returns the request number that the answer must carry. signal is the text form made by
    // SIGNAL, so that different signals fit one table.
    struct Row {
        const char* name;
        std::function<int()> call;
        const char* signal;
        int opCode;
        const char* method;
        QStringList arguments;  // in order
    };
    // The upgrade row captures this by reference, so it has to outlive rows. That row sends the
    // first three of the seven.
    const QString languages[7] = {"es", "en", "ca", "ru", "it", "fr", "de"};
    ServerInterface::AccountInfo info;
    info.name = QStringLiteral("Ana");
    info.email = QStringLiteral("ana@example.org");
    info.birthYear = 1985;
    info.date = QStringLiteral("2013-05-17");
    info.checkedDisccountsAndPromotions = 1;
    ServerInterface* c = client.get();
    const Row rows[] = {
        {"sendPassword", [c] { return c->sendPassword(QStringLiteral("user1"), 9); },
         SIGNAL(sendPasswordReceived(ServerInterface::ControlData)), 3, "remindPassword",
         {"authenticationToken", "language"}},
        {"createAccount",
         [c] { return c->createAccount(QStringLiteral("new@example.org"), QStringLiteral("p\"w\\"),
                                       QStringLiteral("Nuevo"), true, 2, QStringLiteral("camp")); },
         SIGNAL(createAccountReceived(ServerInterface::ControlData)), 4, "createForVerification",
         {"interfaceToken", "authenticationToken", "name", "wantInfo", "language", "campaignId"}},
        {"upgrade, three languages", [c, &languages] { return c->upgradeToZeltoDesktopProfile(languages, 3); },
         SIGNAL(upgradeToZeltoDesktopProfileReceived(ServerInterface::ControlData)), 5,
         "upgradeToZeltoDesktopProfile", {"sessionToken", "languages"}},
        {"changePassword",
         [c] { return c->changePassword(QStringLiteral("ana@example.org"), QStringLiteral("secreto"),
                                        QStringLiteral("nu\"evo\\")); },
         SIGNAL(changePasswordReceived(ServerInterface::ControlData)), 16, "changePassword",
         {"authenticationToken", "newPasswordToken"}},
        {"getAccountInfo", [c] { return c->getAccountInfo(); },
         SIGNAL(getAccountInfoReceived(ServerInterface::ControlData)), 18, "getInfo", {"sessionToken"}},
        {"saveAccountInfo", [c, info] { return c->saveAccountInfo(info); },
         SIGNAL(saveAccountInfoReceived(ServerInterface::ControlData)), 19, "saveInfo",
         {"sessionToken", "accountInfo"}},
        {"ping", [c] { return c->ping(); }, SIGNAL(pingReceived(ServerInterface::ControlData)), 24, "ping", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        QSignalSpy spy(client.get(), row.signal);
        const int number = row.call();
        const ControlData reply = next(spy);
        EXPECT_EQ(number, reply.seqNum);
        EXPECT_EQ(row.opCode, reply.opCode);
        EXPECT_EQ(0, reply.errCode);
        const RecordedRequest call = lastCall();
        EXPECT_EQ(QLatin1String(row.method), call.soapMethod);
        // The received names come back in alphabetical order, so the row's names are sorted to
        // match. This catches missing and surplus arguments but not a wrong order, which the
        // search in the body below does.
        QStringList names = row.arguments;
        names.sort();
        EXPECT_EQ(names, QStringList(call.soapArguments.keys()));
        // The order on the wire.
        QString body = QString::fromUtf8(call.body);
        // Each search starts where the previous name was found. If the first name is missing,
        // found is -1, which is not greater than 0 - 1, and the check fails. A later name that
        // stands before its predecessor is not found either, as the search does not look back.
        int at = 0;
        for (const QString& argument : row.arguments) {
            const int found = body.indexOf(QLatin1Char('<') + argument, at);
            EXPECT_GT(found, at - 1) << argument.toStdString();
            at = found;
        }
        // Calls such as ping and sendPassword carry no session, so the check applies where one is
        // sent. openedTokens holds the unsealed token, which can be compared with the session the
        // service gave out.
        if (call.soapArguments.contains(QStringLiteral("sessionToken"))) {
            EXPECT_EQ(webService->lastIssuedSession(),
                      call.openedTokens.value(QStringLiteral("sessionToken")).toString());
        }
    }

}

// Looks at values where the test above compares names: language codes, escaping inside the sealed
// tokens, declared types, and the members of lists and structures.
TEST_F(ServerInterfaceAccount, TokensAndMembersOnTheWire)
{
    QSignalSpy reminders(client.get(), &ServerInterface::sendPasswordReceived);
    // A reminder is given no password, yet its token keeps the pwd field, filled with a fixed
    // text. Language 9 is sent as "df", while 2 below becomes "en".
    client->sendPassword(QStringLiteral("user1"), 9);
    next(reminders);
    RecordedRequest call = lastCall();
    // The opened token is JSON text. One that did not open or parse would give an empty object,
    // and the comparisons below would fail.
    const QJsonObject reminder =
        QJsonDocument::fromJson(call.openedTokens.value(QStringLiteral("authenticationToken")).toString().toUtf8())
            .object();
    EXPECT_EQ(QStringLiteral("user1"), reminder.value(QStringLiteral("un")).toString());
    EXPECT_EQ(QStringLiteral("pwdPlaceholderText"), reminder.value(QStringLiteral("pwd")).toString());
    EXPECT_EQ(QStringLiteral("df"), call.soapArguments.value(QStringLiteral("language")).toString());

    QSignalSpy accounts(client.get(), &ServerInterface::createAccountReceived);
    // The quote and the backslash have a meaning in JSON, so the password comes back unchanged
    // only if the client escapes them when it builds the token.
    client->createAccount(QStringLiteral("new@example.org"), QStringLiteral("p\"w\\"), QStringLiteral("Nuevo"), true,
                          2, QStringLiteral("camp"));
    next(accounts);
    call = lastCall();
    EXPECT_EQ(Settings::instance()->interfaceText(), call.openedTokens.value(QStringLiteral("interfaceToken")).toString());
    EXPECT_EQ(10, Settings::instance()->interfaceText().size());
    const QJsonObject created =
        QJsonDocument::fromJson(call.openedTokens.value(QStringLiteral("authenticationToken")).toString().toUtf8())
            .object();
    EXPECT_EQ(QStringLiteral("p\"w\\"), created.value(QStringLiteral("pwd")).toString());
    EXPECT_EQ(QStringLiteral("true"), call.soapArguments.value(QStringLiteral("wantInfo")).toString());
    EXPECT_TRUE(call.body.contains("<wantInfo xsi:type=\"xsd:boolean\">"));
    EXPECT_EQ(QStringLiteral("en"), call.soapArguments.value(QStringLiteral("language")).toString());

    const QString languages[7] = {"es", "en", "ca", "ru", "it", "fr", "de"};
    QSignalSpy upgrades(client.get(), &ServerInterface::upgradeToZeltoDesktopProfileReceived);
    client->upgradeToZeltoDesktopProfile(languages, 3);
    next(upgrades);
    // The count argument decides how many languages are sent. A language's code is both the
    // element's name and its text, as the ca element shows.
    EXPECT_EQ((QStringList{"es", "en", "ca"}), lastCall().soapArguments.value(QStringLiteral("languages")).toStringList());
    EXPECT_TRUE(lastCall().body.contains("<ca xsi:type=\"xsd:string\">ca</ca>"));
    // Asked for seven languages, the client sends six.
    client->upgradeToZeltoDesktopProfile(languages, 7);
    next(upgrades);
    EXPECT_EQ(6, lastCall().soapArguments.value(QStringLiteral("languages")).toStringList().size());

    ServerInterface::AccountInfo info;
    // Email, date and promotions stay at their defaults. They are sent all the same, which makes
    // the five members counted below.
    info.name = QStringLiteral("Ana");
    info.birthYear = 1985;
    QSignalSpy saves(client.get(), &ServerInterface::saveAccountInfoReceived);
    client->saveAccountInfo(info);
    next(saves);
    const QVariantMap sent = lastCall().soapArguments.value(QStringLiteral("accountInfo")).toMap();
    EXPECT_EQ(QStringLiteral("1985"), sent.value(QStringLiteral("birthyear")).toString());
    EXPECT_FALSE(sent.contains(QStringLiteral("birthYear")));
    EXPECT_EQ(5, sent.size());

    QSignalSpy infos(client.get(), &ServerInterface::getAccountInfoReceived);
    client->getAccountInfo();
    const ControlData account = next(infos);
    // The service answers what was saved.
    EXPECT_EQ(QStringLiteral("Ana"), account.account.name);
    // Relies on the save above: the unset texts come back as empty strings and the unset
    // promotions flag as 0.
    EXPECT_EQ(QString(), account.account.email);
    EXPECT_EQ(1985, account.account.birthYear);
    EXPECT_EQ(QString(), account.account.date);
    EXPECT_EQ(0, account.account.checkedDisccountsAndPromotions);
}

// Each row queues one prepared answer, makes the call and compares the error the caller sees. None
// of these answers may leave account data in the reply or lead to another request.
TEST_F(ServerInterfaceAccount, ServiceCodesAndBadAnswersReachTheCaller)
{
    ServerInterface* c = client.get();
    const QString languages[1] = {"es"};
    const auto code = [](int outputCode) {
        Behaviour b;
        b.outputCode = outputCode;
        return b;
    };
    const auto fixture = [](const char* name) {
        Behaviour b;
        b.fixture = QLatin1String(name);
        return b;
    };
    struct Row {
        const char* name;
        std::function<int()> call;
        const char* signal;
        Behaviour behaviour;
        int errCode;
    };
    // The caller's error is not just the service code without its sign: -305 becomes 305, but -306
    // on the upgrade becomes 309, -401 becomes 304 and -110 becomes 306. The positive code 3 is a
    // warning and counts as success. Answers that are not in the expected form give 2.
    const Row rows[] = {
        {"reminder, unknown user", [c] { return c->sendPassword(QStringLiteral("x"), 1); },
         SIGNAL(sendPasswordReceived(ServerInterface::ControlData)), code(-305), 305},
        {"reminder, warning", [c] { return c->sendPassword(QStringLiteral("x"), 1); },
         SIGNAL(sendPasswordReceived(ServerInterface::ControlData)), code(3), 0},
        {"account exists", [c] { return c->createAccount("a@b.c", "p", "n", false, 1, ""); },
         SIGNAL(createAccountReceived(ServerInterface::ControlData)), code(-303), 303},
        {"account, code outside standardResponse",
         [c] { return c->createAccount("a@b.c", "p", "n", false, 1, ""); },
         SIGNAL(createAccountReceived(ServerInterface::ControlData)),
         fixture("createForVerification-top-level-code.xml"), 2},
        {"upgrade, wrong code", [c, &languages] { return c->upgradeToZeltoDesktopProfile(languages, 1); },
         SIGNAL(upgradeToZeltoDesktopProfileReceived(ServerInterface::ControlData)), code(-306), 309},
        {"change, text not found", [c] { return c->changePassword("ana@example.org", "secreto", "otro"); },
         SIGNAL(changePasswordReceived(ServerInterface::ControlData)), code(-401), 304},
        {"account data, member missing", [c] { return c->getAccountInfo(); },
         SIGNAL(getAccountInfoReceived(ServerInterface::ControlData)), fixture("getInfo-missing-promotions.xml"), 2},
        {"save, -110", [c] { return c->saveAccountInfo(ServerInterface::AccountInfo()); },
         SIGNAL(saveAccountInfoReceived(ServerInterface::ControlData)), code(-110), 306},
        {"save, not XML", [c] { return c->saveAccountInfo(ServerInterface::AccountInfo()); },
         SIGNAL(saveAccountInfoReceived(ServerInterface::ControlData)), fixture("not-xml.xml"), 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        // Has to be queued before the call, as the server uses it for the next request. The
        // clearing at the end of the loop keeps an unused one from reaching the next row.
        server.queueBehaviour(row.behaviour);
        QSignalSpy spy(client.get(), row.signal);
        const int number = row.call();
        const ControlData reply = next(spy);
        EXPECT_EQ(number, reply.seqNum);
        EXPECT_EQ(row.errCode, reply.errCode);
        // No log-in again for these (an expired session: see
        // EverySessionOperationLogsInAgainOnceWhenItsSessionHasExpired).
        EXPECT_EQ(1, server.requestCount());
        // Matters for the answer with a missing member: what could be read of it is not handed out
        // half filled.
        EXPECT_TRUE(reply.account.name.isEmpty());
        server.clearBehaviours();
    }
    // The log keeps the service's own -401, while the caller got 304.
    EXPECT_TRUE(logText().contains(QStringLiteral("ServerInterface::responseChangePasswordReceived ERROR outputCode(-401)")));
}

// The stored password matters beyond this call, because the client logs in with it again when a
// session expires. It has to change on success and stay as it was on a refusal.
TEST_F(ServerInterfaceAccount, AChangedPasswordIsKeptOnlyWhenTheServiceAgrees)
{
    QSignalSpy spy(client.get(), &ServerInterface::changePasswordReceived);
    Behaviour refused;
    refused.outputCode = -401;
    server.queueBehaviour(refused);
    client->changePassword(client->userName(), QStringLiteral("secreto"), QStringLiteral("rechazada"));
    EXPECT_EQ(304, next(spy).errCode);
    EXPECT_EQ(QStringLiteral("secreto"), client->password());
    // The old password is still the right one to pass, as the refused attempt changed nothing. The
    // quote and the backslash show whether the new one is sealed and stored unaltered.
    client->changePassword(client->userName(), QStringLiteral("secreto"), QStringLiteral("n\"ueva\\"));
    EXPECT_EQ(0, next(spy).errCode);
    EXPECT_EQ(QStringLiteral("n\"ueva\\"), client->password());
    EXPECT_EQ(QStringLiteral("n\"ueva\\"),
              lastCall().openedTokens.value(QStringLiteral("newPasswordToken")).toString());
    // The password must not get into the log. The text looked for stops before the trailing
    // backslash, so it does not depend on how that character would be written there.
    EXPECT_FALSE(logText().contains(QStringLiteral("n\"ueva")));
}

TEST_F(ServerInterfaceAccount, ContentsAreFetchedAndSentBackInTheUsersOrder)
{
    QSignalSpy lists(client.get(), &ServerInterface::getContentsReceived);
    QSignalSpy ends(client.get(), &ServerInterface::signalEndGetContentsAfterLogin);
    const int number = client->getContents(2, false);
    ControlData reply = next(lists);
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(ServerInterface::GetContents, reply.opCode);
    EXPECT_EQ(0, reply.errCode);
    ASSERT_EQ(2, reply.contents.size());
    EXPECT_EQ(QStringLiteral("101"), reply.contents.at(0).serviceId);
    EXPECT_EQ(QString::fromUtf8("Diccionario bilingüe"), reply.contents.at(1).productName);
    EXPECT_EQ(QStringLiteral("1"), reply.contents.at(1).sortOrder);
    EXPECT_TRUE(reply.contents.at(1).active);
    EXPECT_TRUE(reply.contents.at(1).enabledCoverKey.isEmpty());
    EXPECT_EQ(1, ends.count());
    EXPECT_EQ(QStringLiteral("en"), lastCall().soapArguments.value(QStringLiteral("language")).toString());
    EXPECT_EQ(2, client->lastContentsData().contents.size());

    // Sent back: positions in the list, each content once.
    ServerInterface::Contents mine;
    // The empty id and the second 102 are left out, so 102, 101 and 103 remain and are numbered 0,
    // 1 and 2.
    const char* ids[] = {"102", "", "101", "102", "103"};
    for (const char* id : ids) {
        ServerInterface::Content content;
        content.serviceId = QLatin1String(id);
        content.productName = QStringLiteral("P") + content.serviceId;
        // The same number on each content. It must not reach the service, which gets the position
        // in the list instead.
        content.sortOrder = QStringLiteral("7");
        content.active = content.serviceId != QLatin1String("101");
        mine.append(content);
    }
    QSignalSpy updates(client.get(), &ServerInterface::updateContentsReceived);
    const int update = client->updateContents(mine);
    reply = next(updates);
    EXPECT_EQ(update, reply.seqNum);
    EXPECT_EQ(300, reply.errCode);  // the service knows no 103 and refuses the whole list
    // Read from the recorded request, so it can be checked although the service refused the
    // update.
    const QVariantList sent = lastCall().soapArguments.value(QStringLiteral("contents")).toList();
    ASSERT_EQ(3, sent.size());
    const QStringList order{"102", "101", "103"};
    for (int i = 0; i < 3; ++i) {
        const QVariantMap entry = sent.at(i).toMap();
        EXPECT_EQ(order.at(i), entry.value(QStringLiteral("serviceId")).toString());
        EXPECT_EQ(QString::number(i), entry.value(QStringLiteral("sortOrder")).toString());
        EXPECT_EQ(4, entry.size());
    }
    EXPECT_EQ(QStringLiteral("false"), sent.at(1).toMap().value(QStringLiteral("active")).toString());
}

// Follows the list the service keeps for an account through a chain of updates, then through
// failures, a change of account, an expired session and a new fixture. The steps build on each
// other, so inserting or moving one changes what later ones must expect.
TEST_F(ServerInterfaceAccount, TheServiceKeepsTheOrderAndFlagsEachUpdateSends)
{
    struct Row {
        const char* name;
        QStringList sent;
        int errCode;
        QStringList answered;  // by the next getContents
    };
    EXPECT_EQ((QStringList{"101+", "102+"}), listNow());  // the fixture's
    // Each row starts from the list the row before it left. In the third, the list is 102+, 101+
    // and the update names just 101-, which goes first, while 102 follows with its old flag. In
    // the fifth, the unknown 999 has the whole update refused, so 102 keeps its tick too.
    const Row rows[] = {
        {"moved and unticked", {"102+", "101-"}, 0, {"102+", "101-"}},
        {"ticked again, same order", {"102+", "101+"}, 0, {"102+", "101+"}},
        {"one named: it comes first", {"101-"}, 0, {"101-", "102+"}},
        {"nothing named", {}, 0, {"101-", "102+"}},
        {"an unknown service id", {"102-", "999+"}, 300, {"101-", "102+"}},
        {"all unticked", {"101-", "102-"}, 0, {"101-", "102-"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.errCode, update(row.sent));
        // The client's last list follows a confirmed update before any new
        // answer, keeping what the service said of each content.
        QStringList last;
        // Compared before listNow runs, since that call fetches a new list and would hide a client
        // that had not updated its own. Order and flags follow the update, but the "Nombre" texts
        // sent with it must not replace the service's names.
        for (const ServerInterface::Content& content : client->lastContentsData().contents) {
            last << content.serviceId + (content.active ? "+" : "-");
            EXPECT_FALSE(content.productName.startsWith(QStringLiteral("Nombre ")));
        }
        EXPECT_EQ(row.answered, last);
        EXPECT_EQ(row.answered, listNow());
    }

    // A behaviour's fixture is answered as it is, and the kept list stays.
    Behaviour empty;
    empty.fixture = QStringLiteral("getContents-empty.xml");
    server.queueBehaviour(empty);
    EXPECT_EQ(QStringList(), listNow());
    // An update the client sees fail changes nothing.
    Behaviour refused;
    refused.outputCode = -201;
    server.queueBehaviour(refused);
    EXPECT_EQ(307, update({"102+", "101+"}));
    // Unlike a queued behaviour, this code stays in force for the method until it is cleared.
    // Without clearOutputCodes the second account's update below would fail too.
    webService->setOutputCode(QStringLiteral("updateContents"), -1);
    EXPECT_EQ(300, update({"102+", "101+"}));
    webService->clearOutputCodes();
    // Still the result of the last row: neither the empty answer nor the two failed updates
    // touched the list.
    EXPECT_EQ((QStringList{"101-", "102-"}), listNow());

    // Another account has a list of its own; back as Ana, hers is kept,
    // also after her session has expired.
    ASSERT_TRUE(logIn(QStringLiteral("otra@example.org"), QStringLiteral("clave")));
    EXPECT_EQ((QStringList{"101+", "102+"}), listNow());
    EXPECT_EQ(0, update({"102-", "101+"}));
    // The name is in capitals here, and the service still finds the same account and its list.
    ASSERT_TRUE(logIn(QStringLiteral("ANA@example.org"), QStringLiteral("secreto")));
    // The list belongs to the account and not to the session. The client logs in again on its own
    // inside listNow before it gets the list.
    webService->expireAllSessions();
    EXPECT_EQ((QStringList{"101-", "102-"}), listNow());

    // A new fixture for the list wins over what was kept of the old one.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile original(QStringLiteral(":/standin-fixtures/getContents.xml"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QFile changed(QDir(folder.path()).filePath(QStringLiteral("getContents.xml")));
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    // Matching the brackets too replaces the number just where it is the whole text of an element.
    changed.write(original.readAll().replace(">101<", ">105<"));
    changed.close();
    webService->setFixtureFolder(folder.path());
    // The order and flags kept so far are dropped with the old fixture: the list starts again in
    // the new fixture's order with both contents active. Updates are then kept for it as before.
    EXPECT_EQ((QStringList{"105+", "102+"}), listNow());
    EXPECT_EQ(0, update({"102+", "105-"}));
    EXPECT_EQ((QStringList{"102+", "105-"}), listNow());
}

// Posts hand-written calls straight to the service. A refusal has to be complete: after each row
// the client fetches the list and must find it as the first row left it.
TEST_F(ServerInterfaceAccount, MalformedContentUpdatesAreRefusedAndChangeNothing)
{
    const StandInCipher cipher;
    // Uses the session of the log-in in SetUp, which stays open because nothing in the loop
    // expires it.
    const QString session =
        QStringLiteral("<sessionToken xsi:type=\"xsd:string\">%1</sessionToken>")
            .arg(QString::fromLatin1(cipher.seal(webService->lastIssuedSession().toLatin1())));
    // Sealed correctly, but it names a session that is not open, whereas the later row with the
    // text plain cannot be unsealed at all. Both end in -302.
    const QString stale = QStringLiteral("<sessionToken xsi:type=\"xsd:string\">%1</sessionToken>")
                              .arg(QString::fromLatin1(cipher.seal("session-0-00000000")));
    struct Row {
        const char* name;
        QByteArray body;
        int status;
        QString outputCode;  // empty: a SOAP fault
    };
    // The first row turns the fixture's 101+, 102+ into 102+, 101+. Several of the others put 101
    // at position 0 or untick it, so an update applied in part would show in the list.
    const Row rows[] = {
        {"sealed as the client does: accepted", updateEnvelope(session + contentsArray({content("102", "0", "true")})),
         200, "0"},
        {"order not a number",
         updateEnvelope(session + contentsArray({content("101", "first", "true"), content("102", "1", "false")})),
         200, "-1"},
        {"flag not a boolean", updateEnvelope(session + contentsArray({content("101", "0", "maybe")})), 200, "-1"},
        {"a service twice",
         updateEnvelope(session + contentsArray({content("101", "0", "false"), content("101", "1", "false")})), 200,
         "-1"},
        {"no service id",
         updateEnvelope(session + contentsArray({"<sortOrder>0</sortOrder><active>false</active>"})), 200, "-1"},
        {"contents not a list", updateEnvelope(session + "<contents>101</contents>"), 200, "-1"},
        {"no contents", updateEnvelope(session), 200, "-1"},
        {"no session", updateEnvelope(contentsArray({content("101", "0", "false")})), 200, "-1"},
        {"a session that is not open", updateEnvelope(stale + contentsArray({content("101", "0", "false")})), 200,
         "-302"},
        {"a session that does not open",
         updateEnvelope("<sessionToken>plain</sessionToken>" + contentsArray({content("101", "0", "false")})), 200,
         "-302"},
        {"not SOAP", QByteArray("<updateContents><contents/></updateContents>"), 500, QString()},
        {"not XML", QByteArray("\x01\xff<<"), 500, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RawAnswer answer = postRaw(server.hostAndPort(), row.body);
        EXPECT_EQ(row.status, answer.status);
        // An empty code marks bodies the service cannot take as a SOAP call: those get status 500
        // and a fault. A call it can read but refuses gets status 200 and a negative code.
        if (row.outputCode.isEmpty()) {
            EXPECT_TRUE(answer.body.contains("SOAP-ENV:Fault")) << answer.body.toStdString();
        } else {
            EXPECT_EQ(row.outputCode, answer.outputCode()) << answer.body.toStdString();
        }
        // Only the first one changed the list.
        EXPECT_EQ((QStringList{"102+", "101+"}), listNow());
    }
}

// Begins with a good answer, so the client holds two contents that a failed fetch must leave
// alone.
TEST_F(ServerInterfaceAccount, BadContentsAnswersKeepTheLastList)
{
    QSignalSpy lists(client.get(), &ServerInterface::getContentsReceived);
    client->getContents(1, false);
    ASSERT_EQ(2, next(lists).contents.size());

    const auto fixture = [](const char* name) {
        Behaviour b;
        b.fixture = QLatin1String(name);
        return b;
    };
    struct Row {
        const char* name;
        Behaviour behaviour;
        int errCode;
        QStringList ids;  // of the answer; the last list keeps 101, 102 on failure
    };
    Behaviour service;
    service.outputCode = -201;
    Behaviour closed;
    closed.action = Behaviour::CloseMidAnswer;
    // The two rows that succeed stand last, because a list they deliver could replace the two
    // contents the failing rows are checked against. In the duplicates row, repeated contents are
    // dropped and two different ids remain.
    const Row rows[] = {
        {"a content without description", fixture("getContents-no-description.xml"), 2, {}},
        {"not XML", fixture("not-xml.xml"), 2, {}},
        {"service code", service, 307, {}},
        {"connection lost twice", closed, 1, {}},
        {"duplicates", fixture("getContents-duplicates.xml"), 0, {"501", "502"}},
        {"empty", fixture("getContents-empty.xml"), 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.queueBehaviour(row.behaviour);
        // The client repeats a request whose connection broke, so a single lost answer would be
        // made good by the second try. It takes two for the caller to see error 1.
        if (row.behaviour.action == Behaviour::CloseMidAnswer)
            server.queueBehaviour(row.behaviour);
        const int number = client->getContents(1, false);
        const ControlData reply = next(lists);
        EXPECT_EQ(number, reply.seqNum);
        EXPECT_EQ(row.errCode, reply.errCode);
        QStringList ids;
        for (const ServerInterface::Content& content : reply.contents)
            ids << content.serviceId;
        EXPECT_EQ(row.ids, ids);
        if (row.errCode != 0) {
            EXPECT_EQ(2, client->lastContentsData().contents.size());
        }
        server.clearBehaviours();
    }
}

// The caller must not notice the renewal: one answer arrives, under the number of the first call,
// though three requests went out.
TEST_F(ServerInterfaceAccount, AnExpiredSessionOnContentsLogsInAgainAndResends)
{
    webService->expireAllSessions();
    server.clearRequests();
    QSignalSpy lists(client.get(), &ServerInterface::getContentsReceived);
    QSignalSpy updates(client.get(), &ServerInterface::updateContentsReceived);
    const int number = client->getContents(1, false);
    const ControlData reply = next(lists);
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(0, reply.errCode);
    // The refused first try must not show up as an answer of its own; this wait gives it time to
    // appear.
    EXPECT_FALSE(lists.wait(100));
    EXPECT_EQ((QStringList{"getContents", "loginDesktop", "getContents"}),
              QStringList({server.requests().at(0).soapMethod, server.requests().at(1).soapMethod,
                           server.requests().at(2).soapMethod}));

    webService->expireAllSessions();
    const int update = client->updateContents(reply.contents);
    EXPECT_EQ(update, next(updates).seqNum);
    // An answer in a form this operation does not accept gives 2, as other unreadable answers do.
    Behaviour shaped;
    shaped.fixture = QStringLiteral("updateContents-standard-response.xml");
    server.queueBehaviour(shaped);
    client->updateContents(reply.contents);
    EXPECT_EQ(2, next(updates).errCode);
}

TEST_F(ServerInterfaceAccount, StyleTextAndItsErrors)
{
    QSignalSpy styles(client.get(), &ServerInterface::computeStyleReceived);
    QSignalSpy css(client.get(), &ServerInterface::cssChanged);
    SearchPreferences preferences;
    preferences.gicetym = false;
    preferences.textSize = 5;
    preferences.language = QStringLiteral("ca");
    const int number = client->computeStyle(preferences);
    ControlData reply = next(styles);
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(ServerInterface::ComputeStyle, reply.opCode);
    EXPECT_EQ(0, reply.errCode);
    EXPECT_TRUE(reply.css.contains(QStringLiteral(".zd-entry")));
    // Asserted because takeFirst needs an entry to take. Taking it also empties the spy, which the
    // count of 0 after the answer without css relies on.
    ASSERT_EQ(1, css.count());
    EXPECT_EQ(reply.css, css.takeFirst().at(0).toString());
    const QString body = QString::fromUtf8(lastCall().body);
    const QStringList members{"giccomp", "gicder", "gicetym", "gicexm", "gicphon", "gicobs", "gicuse", "giclocs",
                              "gicgrm", "gicort", "gicphav", "gicsin", "showimg", "textsize", "language", "defsini"};
    int at = body.indexOf(QStringLiteral("<sessionToken"));
    ASSERT_GE(at, 0);
    for (const QString& member : members) {
        // The space after the name makes it match a whole element name and not the start of a
        // longer one. The search runs on from the previous member, so one that is missing or comes
        // too early gives -1 and ends the test.
        const int found = body.indexOf(QLatin1Char('<') + member + QLatin1Char(' '), at);
        ASSERT_GT(found, at) << member.toStdString();
        at = found;
    }
    const QVariantMap sent = lastCall().soapArguments.value(QStringLiteral("preferences")).toMap();
    EXPECT_EQ(QStringLiteral("false"), sent.value(QStringLiteral("gicetym")).toString());
    EXPECT_EQ(QStringLiteral("5"), sent.value(QStringLiteral("textsize")).toString());
    EXPECT_EQ(QStringLiteral("ca"), sent.value(QStringLiteral("language")).toString());

    // Without css: an error, no new style, but the new session stays.
    Behaviour noCss;
    noCss.fixture = QStringLiteral("computeStyle-no-css.xml");
    server.queueBehaviour(noCss);
    client->computeStyle(preferences);
    EXPECT_EQ(2, next(styles).errCode);
    EXPECT_EQ(0, css.count());
    // An expired session is renewed, as for every operation of the session.
    webService->expireAllSessions();
    server.clearRequests();
    client->computeStyle(preferences);
    reply = next(styles);
    EXPECT_EQ(0, reply.errCode);
    EXPECT_TRUE(reply.css.contains(QStringLiteral(".zd-entry")));
    // The refused call, one log-in and the repeated call.
    EXPECT_EQ(3, server.requestCount());
}

// The service's style text follows the text size sent: each size's result
// text is larger than the one before, and "Normal" keeps the page's own size.
TEST_F(ServerInterfaceAccount, TheStyleTextFollowsTheTextSize)
{
    QSignalSpy styles(client.get(), &ServerInterface::computeStyleReceived);
    // Takes the pixel size from the rule for .zd-def. Excluding the closing brace keeps the match
    // inside that rule, so the font size of a later rule is not read instead.
    const QRegularExpression definitionSize(QStringLiteral("\\.zd-def \\{[^}]*font-size: (\\d+)px"));
    // Holds the pixels of the size before; 0 lets the first size pass. After the loop it has the
    // value for size 5, which the style of the log-in is compared with.
    int last = 0;
    for (int size = 1; size <= 5; ++size) {
        SCOPED_TRACE(size);
        SearchPreferences preferences;
        preferences.textSize = size;
        client->computeStyle(preferences);
        const ControlData reply = next(styles);
        ASSERT_EQ(0, reply.errCode);
        const QRegularExpressionMatch match = definitionSize.match(reply.css);
        ASSERT_TRUE(match.hasMatch()) << reply.css.toStdString();
        const int pixels = match.captured(1).toInt();
        EXPECT_GT(pixels, last);
        if (size == 3) {
            EXPECT_EQ(16, pixels);
        }
        last = pixels;
    }
    // The log-in's style too.
    QSignalSpy css(client.get(), &ServerInterface::cssChanged);
    SearchPreferences large;
    large.textSize = 5;
    QSignalSpy logins(client.get(), &ServerInterface::loginReceived);
    client->login(QStringLiteral("ana@example.org"), QStringLiteral("secreto"), large, QString());
    ASSERT_EQ(0, next(logins).errCode);
    client->setLoginInProcess(false);
    ASSERT_GE(css.count(), 1);
    const QRegularExpressionMatch match = definitionSize.match(css.last().at(0).toString());
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(last, match.captured(1).toInt());
}

// Every operation that sends the session logs in again, quietly and once,
// when the service has forgotten the session (it restarted), and its caller
// sees only the renewed answer. Where the service no longer takes the
// password, the caller gets that refusal; where it forgets the session
// again at once, the expired session, after a single log-in.
TEST_F(ServerInterfaceAccount, EverySessionOperationLogsInAgainOnceWhenItsSessionHasExpired)
{
    ServerInterface::AccountInfo info;
    info.name = QStringLiteral("Ana");
    info.email = QStringLiteral("ana@example.org");
    info.birthYear = 1985;
    const QString languages[1] = {"es"};
    ServerInterface::Contents contents;
    ServerInterface::Content content;
    content.serviceId = QStringLiteral("101");
    content.productName = QStringLiteral("Nombre 101");
    content.active = true;
    contents.append(content);
    using Signal = void (ServerInterface::*)(const ServerInterface::ControlData&);
    ServerInterface* c = client.get();
    const struct {
        const char* method;
        std::function<int()> call;
        Signal signal;
    } operations[] = {
        {"getInfo", [c] { return c->getAccountInfo(); }, &ServerInterface::getAccountInfoReceived},
        {"saveInfo", [c, info] { return c->saveAccountInfo(info); }, &ServerInterface::saveAccountInfoReceived},
        {"computeStyle", [c] { return c->computeStyle(SearchPreferences()); }, &ServerInterface::computeStyleReceived},
        {"upgradeToZeltoDesktopProfile", [c, &languages] { return c->upgradeToZeltoDesktopProfile(languages, 1); },
         &ServerInterface::upgradeToZeltoDesktopProfileReceived},
        {"getContents", [c] { return c->getContents(1, false); }, &ServerInterface::getContentsReceived},
        {"updateContents", [c, contents] { return c->updateContents(contents); },
         &ServerInterface::updateContentsReceived},
        {"doNotDelaySearch", [this] { return searchCasa(); }, &ServerInterface::searchReceived},
    };
    // Restarted: the new log-in is accepted and the repeated call works. PasswordRefused: the
    // log-in fails, so nothing is repeated. ForgetsAgain: the log-in is accepted, but the repeated
    // call is told again that the session has expired.
    enum Service { Restarted, PasswordRefused, ForgetsAgain };
    const struct {
        const char* name;
        Service service;
        int errCode;
        int calls;  // of the operation
    } cases[] = {
        {"restarted", Restarted, 0, 2},
        {"password refused", PasswordRefused, ServerInterface::LoginRefused, 1},
        {"forgets the session again", ForgetsAgain, ServerInterface::SessionExpired, 2},
    };
    for (const auto& operation : operations) {
        for (const auto& serviceCase : cases) {
            SCOPED_TRACE(std::string(operation.method) + ", " + serviceCase.name);
            // Undoes what the case before may have left, a changed password or a code set for an
            // operation. The password has to be back before logIn, which would be refused
            // otherwise.
            webService->setAccount(QStringLiteral("ana@example.org"), QStringLiteral("secreto"));
            webService->clearOutputCodes();
            ASSERT_TRUE(logIn());
            webService->expireAllSessions();
            // The password changes at the service alone, while the client still holds the old one.
            // The code -302 is set for the operation's own method and not for loginDesktop, so the
            // log-in between the two calls succeeds.
            if (serviceCase.service == PasswordRefused)
                webService->setAccount(QStringLiteral("ana@example.org"), QStringLiteral("changed elsewhere"));
            else if (serviceCase.service == ForgetsAgain)
                webService->setOutputCode(QLatin1String(operation.method), -302);
            server.clearRequests();
            QSignalSpy answers(client.get(), operation.signal);
            QSignalSpy refusals(client.get(), &ServerInterface::storedPasswordRefused);
            const int number = operation.call();
            const ControlData reply = next(answers);
            EXPECT_EQ(number, reply.seqNum);
            EXPECT_EQ(serviceCase.errCode, reply.errCode);
            EXPECT_FALSE(answers.wait(200));  // one answer only
            EXPECT_EQ(serviceCase.service == PasswordRefused ? 1 : 0, refusals.count());
            QStringList methods;
            for (const RecordedRequest& request : server.requests())
                methods << request.soapMethod;
            // After a restart, getContents gives getContents, loginDesktop, getContents. The list
            // is the same when the session is forgotten again: a second expiry must not lead to
            // another log-in, which could go on without end.
            QStringList expected{QLatin1String(operation.method), QStringLiteral("loginDesktop")};
            if (serviceCase.calls == 2)
                expected << QLatin1String(operation.method);
            EXPECT_EQ(expected, methods);
        }
    }
}

// The log-in ends with a connection error when its style sheet cannot be had, and no log-in
// request goes out: the two requests counted at the end are both for the sheet.
TEST_F(ServerInterfaceAccount, AStyleSheetThatCannotBeFetchedFailsTheLogInThatAskedForIt)
{
    // Set just for the login call and put back right after it, before a failing check could end
    // the test and leave it on for later ones.
    qputenv("ZELTO_FORCE_ONLINE", "1");
    client->setLoginInProcess(false);
    Behaviour missing;
    missing.httpStatus = 404;
    // Queued twice because the client asks again after the first failure; with one, the second try
    // would get a normal answer.
    server.queueBehaviour(missing);
    server.queueBehaviour(missing);
    server.clearRequests();
    QSignalSpy logins(client.get(), &ServerInterface::loginReceived);
    QSignalSpy sheets(client.get(), &ServerInterface::xslResultsReceived);
    const int number = client->login(QStringLiteral("ana@example.org"), QStringLiteral("secreto"),
                                     SearchPreferences(), QString());
    qputenv("ZELTO_FORCE_ONLINE", "0");
    const ControlData reply = next(logins);
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(ServerInterface::ConnectionError, reply.errCode);
    EXPECT_EQ(0, sheets.count());
    EXPECT_EQ(2, server.requestCount());  // the English sheet twice, nothing else
}

}  // namespace
