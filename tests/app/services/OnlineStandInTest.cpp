// The stand-in service behaves like the service where a person walking the
// online road would notice: passwords, account data, the account's
// contents in searches, service paths, covers, result style sheets, sounds
// and look-ups, each through the client.

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QUrlQuery>

#include "ContentCoverArt.h"
#include "CoverImageStandIn.h"
#include "LookupStandIn.h"
#include "SoundStandIn.h"
#include "StandInClientFixture.h"
#include "services/ContentImages.h"
#include "services/ServiceEndpoints.h"

#include <functional>

namespace {

// status stays 0 when no answer comes in time. No expected status is 0, so a request that timed
// out fails its comparison instead of passing for an answer.
struct Fetched {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// Sends one request straight to a server, past the client, and blocks until it is answered or 30
// seconds have gone. A null post, the default, makes it a GET; anything else is posted, even an
// empty array that is not null.
Fetched fetch(const QUrl& url, const QByteArray& post = QByteArray())
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=utf-8"));
    QNetworkReply* reply = post.isNull() ? manager.get(request) : manager.post(request, post);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    Fetched answer;
    // The reply is asked first whether it has finished already: the signal would not come a second
    // time, and the wait would then run its full length for nothing.
    if (reply->isFinished() || finished.wait(30000)) {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        answer.body = reply->readAll();
    }
    // The status, header and body were copied out above, so the reply can go. It goes before the
    // manager, which is its parent and is destroyed when the function returns.
    delete reply;
    return answer;
}

// Adds the look-up and sound services to the server of the base fixture and leaves the client
// logged in as demo. The helpers share one pattern: set a spy on the signal, make the call, and
// hand back what matters from the one reply.
class OnlineStandIn : public StandInClientFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first: the server, the client and the web service used below are
        // its members.
        StandInClientFixture::SetUp();
        lookups = std::make_shared<LookupStandIn>();
        sounds = std::make_shared<SoundStandIn>();
        sounds->setFolder(QStringLiteral(ZELTO_BIN_DIR "/standin-sounds"));
        server.addService(lookups);
        server.addService(sounds);
        // The account has to exist with this password before the log-in two lines down can
        // succeed. When that log-in fails, the ASSERT in SetUp keeps the test body from running at
        // all.
        webService->setAccount(QStringLiteral("demo@example.org"), QStringLiteral("demo1234"));
        ASSERT_TRUE(logIn(QStringLiteral("demo@example.org"), QStringLiteral("demo1234")));
        // The log-in made requests of its own; each test starts with those forgotten.
        server.clearRequests();
    }

    // Changes the password of the account the client is logged in with and returns the service's
    // error code, 0 for success. The rows below expect 301 when the current password is wrong.
    int changePassword(const QString& current, const QString& next)
    {
        QSignalSpy spy(client.get(), &ServerInterface::changePasswordReceived);
        client->changePassword(client->userName(), current, next);
        // The base class has to be named here because the parameter next hides its function of the
        // same name.
        return StandInClientFixture::next(spy, 30000).errCode;
    }

    // The servIds of a search's items, in the answer's order.
    QStringList searchServices(const QString& word)
    {
        // The spy is set before the request is sent, so an answer cannot slip by before anyone
        // listens.
        QSignalSpy spy(client.get(), &ServerInterface::searchReceived);
        client->searchNoDelay(word, QString(), true, true, false, 0, QStringLiteral("es"));
        const ControlData reply = next(spy, 30000);
        QStringList ids;
        // A failed search comes back as the single entry "error N". It matches no list of servIds,
        // and the failed comparison then prints the code.
        if (reply.errCode != 0)
            return {QStringLiteral("error %1").arg(reply.errCode)};
        for (const ServerInterface::SearchResultItem& item : reply.search.results)
            ids << item.servId;
        // The count the service states has to agree with the items it sent. EXPECT is used because
        // ASSERT cannot leave a function that returns a value.
        EXPECT_EQ(reply.search.resultCount, ids.size());
        return ids;
    }

    // Each entry is a service id followed by one sign: "102+" sends id 102 as active, "101-" sends
    // id 101 as disabled. The sign is required, since the last character is cut off whatever it
    // is. The order of the list is the order the service receives.
    int updateContents(const QStringList& list)
    {
        ServerInterface::Contents contents;
        for (const QString& entry : list) {
            ServerInterface::Content content;
            content.serviceId = entry.chopped(1);
            content.productName = content.serviceId;
            content.active = entry.endsWith(QLatin1Char('+'));
            contents.append(content);
        }
        QSignalSpy spy(client.get(), &ServerInterface::updateContentsReceived);
        client->updateContents(contents);
        return next(spy, 30000).errCode;
    }

    // Held by the test as well as given to the server, so that a test can still change how the
    // service answers after it was added.
    std::shared_ptr<LookupStandIn> lookups;
    std::shared_ptr<SoundStandIn> sounds;
};

// The rows are one story and must run in this order, each starting from the password the previous
// one left. The third row changes demo1234 to nueva1234; the rows after it check both sides of
// that change.
TEST_F(OnlineStandIn, APasswordIsCheckedChangedAndUsedByTheNextLogIn)
{
    struct Row {
        const char* name;
        // Kept as a function and called in the loop, so that the step runs in its turn and under
        // its own trace, not while the table is being built.
        std::function<int()> step;
        int errCode;
    };
    const QString user = QStringLiteral("demo@example.org");
    // The log-in steps start their code at -1, which is neither 0 nor 301: a log-in that never
    // reports a code fails its row.
    const Row rows[] = {
        {"a wrong current password is refused", [this] { return changePassword("otra1234", "nueva1234"); }, 301},
        {"the old one still logs in", [&] { int e = -1; logIn(user, "demo1234", &e); return e; }, 0},
        {"the right one changes it", [this] { return changePassword("demo1234", "nueva1234"); }, 0},
        {"the old one no longer logs in", [&] { int e = -1; logIn(user, "demo1234", &e); return e; }, 301},
        {"the new one does, in any case", [&] { int e = -1; logIn("DEMO@example.org", "nueva1234", &e); return e; }, 0},
        {"the old one is no longer current", [this] { return changePassword("demo1234", "otra1234"); }, 301},
        {"an unknown account is refused", [&] { int e = -1; logIn("nadie@example.org", "nueva1234", &e); return e; },
         301},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.errCode, row.step());
    }
    // The refused change to otra1234 must have left no mark, so the stored password is still the
    // one from the third row.
    EXPECT_EQ(QStringLiteral("nueva1234"), webService->passwordOf(user));
}

TEST_F(OnlineStandIn, AccountDataIsKeptPerAccount)
{
    // Both spies serve the whole test. Replies are taken from them one for each request, so every
    // call has to be followed by its next() or a later check would look at an older reply.
    QSignalSpy infos(client.get(), &ServerInterface::getAccountInfoReceived);
    QSignalSpy saves(client.get(), &ServerInterface::saveAccountInfoReceived);
    client->getAccountInfo();
    ServerInterface::AccountInfo info = next(infos, 30000).account;
    EXPECT_EQ(QStringLiteral("demo@example.org"), info.email);  // the account's own, before any save

    // The name holds <, > and &, which XML has to escape, and an accented letter, which takes two
    // bytes in UTF-8. It comes back equal only if both directions of the exchange treat them
    // properly.
    info.name = QStringLiteral("Demo <Ejemplo> & Cía");
    info.email = QStringLiteral("demo@example.org");
    info.birthYear = 1990;
    info.date = QStringLiteral("2020-01-02");
    info.checkedDisccountsAndPromotions = 1;
    client->saveAccountInfo(info);
    EXPECT_EQ(0, next(saves, 30000).errCode);
    client->getAccountInfo();
    // Read again from the service, so the comparisons below are with what it kept and not with the
    // record that was sent.
    ControlData reply = next(infos, 30000);
    EXPECT_EQ(0, reply.errCode);
    EXPECT_EQ(info.name, reply.account.name);
    EXPECT_EQ(info.email, reply.account.email);
    EXPECT_EQ(1990, reply.account.birthYear);
    EXPECT_EQ(info.date, reply.account.date);
    EXPECT_EQ(1, reply.account.checkedDisccountsAndPromotions);

    // Another account sees its own record; back as demo, the saved one.
    webService->addAccount(QStringLiteral("otra@example.org"), QStringLiteral("clave123"));
    ASSERT_TRUE(logIn(QStringLiteral("otra@example.org"), QStringLiteral("clave123")));
    client->getAccountInfo();
    EXPECT_EQ(QStringLiteral("otra@example.org"), next(infos, 30000).account.email);
    ASSERT_TRUE(logIn(QStringLiteral("demo@example.org"), QStringLiteral("demo1234")));
    client->getAccountInfo();
    // The name is compared and not the address: the address was demo's before anything was saved,
    // so it would not show that the saved record came back.
    EXPECT_EQ(info.name, next(infos, 30000).account.name);
}

// The word casa has two results in content 101 and one in 102, house has one in each. Until a list
// is saved casa answers 101, 102, 101; after "102+", "101+" it answers 102, 101, 101, grouped by
// content in the list's order. A disabled content gives nothing.
TEST_F(OnlineStandIn, SearchesAnswerFromTheAccountsEnabledContentsInItsOrder)
{
    struct Row {
        const char* name;
        QStringList contents;  // sent by the library; empty: none sent
        QStringList casa;
        QStringList house;
    };
    const Row rows[] = {
        {"before any list is saved: as the service has them", {}, {"101", "102", "101"}, {"101", "102"}},
        {"bilingual first", {"102+", "101+"}, {"102", "101", "101"}, {"102", "101"}},
        {"general disabled", {"102+", "101-"}, {"102"}, {"102"}},
        {"both disabled", {"102-", "101-"}, {}, {}},
        {"back again", {"101+", "102+"}, {"101", "101", "102"}, {"101", "102"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A saved list stays in force for the rows after it. The row without a list can therefore
        // only come first.
        if (!row.contents.isEmpty()) {
            // A list that was not saved would make the searches below, and those of later rows,
            // answer for the wrong contents, so the test ends here.
            ASSERT_EQ(0, updateContents(row.contents));
        }
        EXPECT_EQ(row.casa, searchServices(QStringLiteral("casa")));
        EXPECT_EQ(row.house, searchServices(QStringLiteral("house")));
    }
}

// Every path takes only its own operations. The same ping gets 200 at /ws/ping.php and 500 at the
// search service, at the content order service's kind of address, or at a path that does not
// exist.
TEST_F(OnlineStandIn, AnOperationSentToAnotherServiceIsAFault)
{
    struct Row {
        const char* path;
        const char* method;
        int status;
    };
    const Row rows[] = {
        {"/ws/searchService.php", "ping", 500},
        {"/ws/authenticationService.php", "doNotDelaySearch", 500},
        {"/ws/contentOrderService.php", "getInfo", 500},
        {"/ws/nothing.php", "ping", 500},
        {"/ws/ping.php", "ping", 200},
        {"/ws/accountService.php", "getInfo", 200},
    };
    for (const Row& row : rows) {
        // The std::string in the middle turns this into joining texts; two plain character
        // pointers cannot be added.
        SCOPED_TRACE(row.path + std::string(" ") + row.method);
        const QByteArray envelope =
            QStringLiteral("<?xml version=\"1.0\"?><SOAP-ENV:Envelope "
                           "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                           "<m:%1 xmlns:m=\"http://%2%3\"/></SOAP-ENV:Body></SOAP-ENV:Envelope>")
                .arg(QLatin1String(row.method), server.hostAndPort(), QLatin1String(row.path))
                .toUtf8();
        const Fetched answer =
            fetch(QUrl(QStringLiteral("http://%1%2").arg(server.hostAndPort(), QLatin1String(row.path))), envelope);
        EXPECT_EQ(row.status, answer.status);
        // Checked both ways: a fault must be there with status 500 and must be absent with 200.
        EXPECT_EQ(row.status == 500, answer.body.contains("<SOAP-ENV:Fault>"));
        if (row.status == 500) {
            EXPECT_TRUE(answer.body.contains("Procedure '" + QByteArray(row.method) + "' not present"))
                << answer.body.constData();
        }
    }
    // Through the client: a row moved to another path fails.
    ServiceEndpoints::setRow(ServerInterface::Ping, QStringLiteral("/ws/searchService.php"), QStringLiteral("ping"));
    // The endpoint table belongs to no object, so a changed row would outlast this test. The code
    // is therefore kept aside and the table reset before anything is checked.
    QSignalSpy pings(client.get(), &ServerInterface::pingReceived);
    client->ping();
    const int errCode = next(pings, 30000).errCode;
    ServiceEndpoints::reset();
    EXPECT_NE(0, errCode);
    // The same call works again once the table is reset, which shows that the path alone made it
    // fail.
    client->ping();
    EXPECT_EQ(0, next(pings, 30000).errCode);
}

TEST_F(OnlineStandIn, EachContentHasCoversOfItsOwn)
{
    // Covers come from a server of their own. It has to be started before its address is handed to
    // the contents below.
    LoopbackHttpServer coverServer;
    auto covers = std::make_shared<CoverImageStandIn>();
    coverServer.addService(covers);
    ASSERT_TRUE(coverServer.start());
    EXPECT_EQ(2, webService->contentNames().size());

    // Without a cover server the contents have no covers.
    QSignalSpy lists(client.get(), &ServerInterface::getContentsReceived);
    client->getContents(1, true);
    ControlData reply = next(lists, 30000);
    ASSERT_EQ(2, reply.contents.size());
    EXPECT_TRUE(reply.contents.at(0).enabledCoverKey.isEmpty());

    // From here on the contents carry cover addresses. The list fetched earlier does not change,
    // so it is asked for again.
    ContentCoverArt::serve(*covers, *webService, coverServer.hostAndPort());
    client->getContents(1, true);
    reply = next(lists, 30000);
    EXPECT_EQ(0, reply.errCode);
    ASSERT_EQ(2, reply.contents.size());
    // The enabled covers met so far; each new one must differ from all of them.
    QList<QImage> seen;
    for (const ServerInterface::Content& content : reply.contents) {
        SCOPED_TRACE(content.serviceId.toStdString());
        // The service's shape of address, which the library window relies on.
        EXPECT_TRUE(content.enabledCoverUrl.endsWith("/images/" + content.serviceId + "/enabled.png"));
        EXPECT_TRUE(content.disabledCoverUrl.endsWith("/images/" + content.serviceId + "/disabled.png"));
        for (const QString& url : {content.enabledCoverUrl, content.disabledCoverUrl}) {
            // The image has to be in the store already when the contents' answer arrives; without
            // it there is nothing to look at below.
            ASSERT_TRUE(ContentImages::instance()->contains(url)) << url.toStdString();
            const QImage image = ContentImages::instance()->image(url);
            EXPECT_FALSE(image.isNull());
            // Enabled covers have colours of their own; disabled ones are grey.
            if (url == content.enabledCoverUrl) {
                EXPECT_FALSE(seen.contains(image));
                seen << image;
            } else {
                // In a grey pixel red, green and blue are equal, and qGray, a weighted mean of the
                // three, gives that same value: 90, 90, 90 gives 90. A pure red of 200 would give
                // 68. One point inside the picture is taken as the sample.
                EXPECT_EQ(qGray(image.pixel(60, 80)), qRed(image.pixel(60, 80)));
            }
        }
    }
    coverServer.stop();
}

TEST_F(OnlineStandIn, ResultStyleSheetsOfferSpeechAndASoundTheServiceServes)
{
    QSignalSpy sheets(client.get(), &ServerInterface::xslResultsReceived);
    client->requestXsls();
    // The sheets arrive one signal each, so the test waits for all five before it looks at any.
    ASSERT_TRUE(waitUntil([&] { return sheets.count() == 5; }, 30000));
    for (const QList<QVariant>& sheet : sheets) {
        // The sheet's text is the signal's second argument. The names in braces below must still
        // be unreplaced in it.
        const QString text = sheet.at(1).toString();
        EXPECT_TRUE(text.contains(QStringLiteral("callTextToSpeech(")));
        EXPECT_TRUE(text.contains(QStringLiteral("callPlaySound(")));
        EXPECT_TRUE(text.contains(QStringLiteral("{dovodir_javascript}")));
        EXPECT_TRUE(text.contains(QStringLiteral("{dynamic_css}")));
        EXPECT_TRUE(text.contains(QStringLiteral("http://%1/zd2/audio/").arg(server.hostAndPort())));
    }
    struct Row {
        const char* path;
        int status;
    };
    // The last row climbs out of the audio path with "..": it must get 404 although a sound called
    // casa.wav exists there.
    for (const Row& row : {Row{"/zd2/audio/casa.wav", 200}, Row{"/zd2/audio/house.wav", 200},
                           Row{"/zd2/audio/nada.wav", 404}, Row{"/zd2/audio/../casa.wav", 404}}) {
        SCOPED_TRACE(row.path);
        const Fetched sound = fetch(QUrl(QStringLiteral("http://%1%2").arg(server.hostAndPort(), row.path)));
        EXPECT_EQ(row.status, sound.status);
        if (row.status == 200) {
            EXPECT_TRUE(sound.body.startsWith("RIFF"));
            // A WAV file starts with RIFF, four bytes of length and then WAVE, hence offset 8. The
            // size check after it asks for far more than a header, so there must be sound data.
            EXPECT_EQ(QByteArray("WAVE"), sound.body.mid(8, 4));
            EXPECT_GT(sound.body.size(), 4000);
        }
    }
}

TEST_F(OnlineStandIn, LookUpsAnswerForTheExampleWordsInBothLanguages)
{
    // The expected translations depend on this mode. Each word is replaced on its own, which is
    // why "The house" becomes "El casa" with no agreement between the two.
    lookups->setTranslationAnswer(LookupStandIn::TranslationWordByWord);
    struct Row {
        const char* query;
        const char* expected;  // in the answer
    };
    const QString base = QStringLiteral("http://%1").arg(server.hostAndPort());
    // In one query the ampersand is written %26, so that it belongs to the text instead of
    // starting a new parameter; it comes back as &amp;. In "casa < grande >" the signs enclose no
    // tag, so they are escaped, while real tags pass through unchanged.
    const Row rows[] = {
        {"/language/translate/v2?key=k&source=es&target=en&callback=cb&q=La casa es grande", "The house is big"},
        {"/language/translate/v2?key=k&source=en&target=es&callback=cb&q=The house is big", "El casa es grande"},
        {"/language/translate/v2?key=k&target=en&callback=cb&q=mi casa", "my house"},
        // Asked for HTML: the markup stays around the translated words, the text is escaped.
        {"/language/translate/v2?key=k&source=es&target=en&callback=cb&q=casa <b>zzz</b>", "house <b>zzz</b>"},
        {"/language/translate/v2?key=k&source=es&target=en&callback=cb&q=<b>casa</b> grande<br/>", "<b>house</b> big<br/>"},
        {"/language/translate/v2?key=k&source=es&target=en&callback=cb&q=mi %26 <i class=x>casa</i>", "my &amp; <i class=x>house</i>"},
        {"/language/translate/v2?key=k&source=es&target=en&callback=cb&q=casa < grande >", "house &lt; big &gt;"},
        {"/dictionary/json?callback=cb&q=casa&sl=es&tl=es", "Edificio para habitar"},
        {"/dictionary/json?callback=cb&q=house&sl=en&tl=en", "A building for people"},
        {"/images/search?callback=cb&q=casa", "Casa de campo"},
        {"/images/search?callback=cb&q=house", "Country house"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        // QUrl parses tolerantly by default and encodes the blanks and angle brackets of the query
        // itself, so the rows can stay readable.
        QUrl url(base + QLatin1String(row.query));
        const Fetched answer = fetch(url);
        EXPECT_EQ(200, answer.status);
        // Each query names cb as its callback, and the answer has to be wrapped in a call to it.
        EXPECT_TRUE(answer.body.startsWith("cb(")) << answer.body.left(200).constData();
        EXPECT_TRUE(answer.body.contains(row.expected)) << answer.body.left(400).constData();
    }
}

}  // namespace
