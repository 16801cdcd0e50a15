// The stand-in look-up services answer in the forms the look-up pages read.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

#include "LookupStandIn.h"
#include "LoopbackHttpServer.h"

namespace {

// The defaults mean "no answer came": a status of 0 matches no row below, so a request without a
// reply fails its checks.
struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray cacheControl;
};

// Waits in a local event loop until the reply finishes or five seconds pass. After a timeout the
// status attribute is missing, reads as 0, and the test fails instead of hanging.
Answer get(const QString& url)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    // Connected before the loop runs. The reply finishes through the event loop, so its signal
    // cannot be missed here.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.cacheControl = reply->rawHeader("Cache-Control");
    delete reply;
    return answer;
}

TEST(LookupStandIn, AnswersEachLookUpInItsForm)
{
    LoopbackHttpServer server;
    // Kept as a shared pointer so that the test can still change the answers after the server has
    // been given the service.
    auto lookups = std::make_shared<LookupStandIn>();
    server.addService(lookups);
    ASSERT_TRUE(server.start());
    const QString base = "http://" + server.hostAndPort();

    struct Row {
        QString path;
        int status;
        QByteArray start;   // the answer begins with it
        QByteArray holds;   // and holds it
    };
    // A callback name wraps the answer, as in "cb({"; the name "alert(1)" is refused with a 400
    // whose body is plain JSON. A dictionary word holding an escaped slash is answered with an
    // empty query.
    const Row rows[] = {
        { "/language/translate/v2?key=k&target=es&callback=translateText&q=casa", 200, "translateText({",
          "\"translatedText\"" },
        { "/language/translate/v2?target=es&callback=alert(1)&q=casa", 400, "{", "\"code\":400" },
        { "/dictionary/json?callback=defineText&q=casa&sl=es&tl=es", 200, "defineText({", "webDefinitions" },
        { "/dictionary/json?callback=defineText&q=perro&sl=es&tl=es", 200, "defineText({", "\"query\"" },
        { "/dictionary/json?callback=defineText&q=..%2Fcasa", 200, "defineText({", "\"query\":\"\"" },
        { "/images/search?q=casa&callback=cb.r1", 200, "cb.r1({", base.toLatin1() + "/images/thumb-1.svg" },
        { "/images/search?q=zzz&callback=cb", 200, "cb({", "\"results\":[]" },
        { "/jsapi?key=k", 200, "//", "var BASE = '" + base.toLatin1() + "';" },
        { "/images/thumb-2.svg", 200, "<svg", "</svg>" },
        { "/images/missing.svg", 404, "", "" },
    };
    for (const Row& row : rows) {
        // Each row uses a network manager of its own, created in get(), so no cache or connection
        // carries over from the row before.
        const Answer answer = get(base + row.path);
        EXPECT_EQ(answer.status, row.status) << row.path.toStdString();
        EXPECT_TRUE(answer.body.startsWith(row.start)) << row.path.toStdString() << ": " << answer.body.left(60).data();
        EXPECT_TRUE(answer.body.contains(row.holds)) << row.path.toStdString();
        // The whole header is compared, for the refused and the missing path too.
        EXPECT_EQ(answer.cacheControl, QByteArray("no-cache, no-store")) << row.path.toStdString();
    }
    // The definition of the one word with entries is not "not found".
    EXPECT_FALSE(get(base + "/dictionary/json?callback=d&q=perro").body.contains("webDefinitions"));

    // Each translation answer of the knob.
    struct Knob {
        LookupStandIn::TranslationAnswer answer;
        QByteArray holds;
    };
    // The request stays the same; the answer set on the service alone decides what comes back.
    const Knob knobs[] = {
        { LookupStandIn::TranslationBadLanguage, "\"code\":400" },
        { LookupStandIn::TranslationDailyLimit, "\"code\":403" },
        { LookupStandIn::TranslationOtherError, "\"code\":500" },
        { LookupStandIn::TranslationWrongCallback, "translateTextOther({" },
        { LookupStandIn::TranslationMarkup, "<script>" },
    };
    for (const Knob& knob : knobs) {
        lookups->setTranslationAnswer(knob.answer);
        EXPECT_TRUE(get(base + "/language/translate/v2?callback=translateText&q=x").body.contains(knob.holds))
            << knob.holds.data();
    }
    // The size is checked instead of a fragment: the body must exceed a million bytes.
    lookups->setTranslationAnswer(LookupStandIn::TranslationHuge);
    EXPECT_GT(get(base + "/language/translate/v2?callback=translateText&q=x").body.size(), 1000000);
    server.stop();
}

} // namespace
