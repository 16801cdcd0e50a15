// The five searches against the stand-in web service: what goes on the
// wire, as the stand-in read it, and what comes back to the caller.

#include <QSignalSpy>
#include <QStringList>

#include <functional>

#include "StandInClientFixture.h"
#include "core/SystemUtils.h"
#include "services/ServerInterface.h"

namespace {

class ServerInterfaceSearch : public StandInClientFixture
{
};

TEST_F(ServerInterfaceSearch, EachVariantSendsItsMethodAndArgumentsAndReadsTheAnswer)
{
    ASSERT_TRUE(logIn());
    // The middle entry is no number on purpose, to show that it is replaced and not dropped, which
    // would shift the list.
    const QStringList services{QStringLiteral("101"), QStringLiteral("abc"), QStringLiteral("7")};
    const QString word = QStringLiteral("casa");
    // Contains characters that XML reserves and one outside ASCII. It must come out on the server
    // exactly as it went in.
    const QString context = QStringLiteral("la <casa> & \"el\" jardín");
    struct Row {
        const char* method;
        // The five methods differ in their parameters, so each row wraps its call in a function
        // that returns the request number.
        std::function<int()> call;
        bool withServices;
        int action;
    };
    ServerInterface* c = client.get();
    const QString es = QStringLiteral("es");
    // The three flags are true, false, true and the action changes between 0 and 1, so swapped or
    // fixed arguments would show up. The lambdas hold references to the locals above, which must
    // outlive the loop.
    const Row rows[] = {
        {"doDelaySearch", [&] { return c->search(word, context, true, false, true, 0, es); }, false, 0},
        {"doNotDelaySearch", [&] { return c->searchNoDelay(word, context, true, false, true, 1, es); }, false, 1},
        {"searchInServices", [&] { return c->searchInServices(word, context, services, true, false, true, 0, es); },
         true, 0},
        {"searchInSelectedServices",
         [&] { return c->searchInSelectedServices(word, context, services, true, false, true, 1, es); }, true, 1},
        {"searchInServicesCorporate",
         [&] { return c->searchInServicesCorporate(word, context, services, true, false, true, 0, es); }, true, 0},
    };
    // A corporate search goes straight out once a content list is known.
    setHasRequestedSettingsCorporate(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.method);
        server.clearRequests();
        // A new spy for each row, so no answer from an earlier variant can be taken for this one.
        QSignalSpy spy(client.get(), &ServerInterface::searchReceived);
        const int number = row.call();
        const ControlData reply = next(spy);
        // Stops the test here on a mismatch, since the checks below would otherwise look at
        // another request's answer.
        ASSERT_EQ(number, reply.seqNum);
        EXPECT_EQ(ServerInterface::Search, reply.opCode);
        ASSERT_EQ(0, reply.errCode);

        const QList<RecordedRequest> calls = server.requests();
        // One search is one request: no new log-in and no content list in between.
        ASSERT_EQ(1, calls.size());
        const RecordedRequest& call = calls.first();
        EXPECT_EQ("/ws/searchService.php", call.path);
        EXPECT_EQ(QLatin1String(row.method), call.soapMethod);
        EXPECT_EQ(QStringLiteral("http://%1/ws/searchService.php").arg(server.hostAndPort()), call.soapNamespace);
        EXPECT_EQ("text/xml;charset=utf-8", call.header("Content-Type"));
        // The header is sent with a pair of quotes as its value, not left empty.
        EXPECT_EQ("\"\"", call.header("SOAPAction"));
        // The session token opens to the session the log-in opened.
        EXPECT_EQ(webService->lastIssuedSession(), call.openedTokens.value(QStringLiteral("sessionToken")).toString());
        const QVariantMap& args = call.soapArguments;
        EXPECT_EQ(word, args.value(QStringLiteral("word")).toString());
        EXPECT_EQ(context, args.value(QStringLiteral("context")).toString());
        EXPECT_EQ(QStringLiteral("true"), args.value(QStringLiteral("definition")).toString());
        EXPECT_EQ(QStringLiteral("false"), args.value(QStringLiteral("translation")).toString());
        EXPECT_EQ(QString::number(row.action), args.value(QStringLiteral("action")).toString());
        EXPECT_EQ(es, args.value(QStringLiteral("interfaceLang")).toString());
        if (row.withServices) {
            // Ids that are no number go as 0.
            EXPECT_EQ((QStringList{"101", "0", "7"}), args.value(QStringLiteral("services")).toStringList());
            EXPECT_TRUE(call.body.contains("arrayType=\"xsd:int[3]\""));
        } else {
            // Variants without a service list leave the argument out altogether and do not send an
            // empty array.
            EXPECT_FALSE(args.contains(QStringLiteral("services")));
        }
        // The extra flag is not sent.
        EXPECT_EQ(7, args.size() - (row.withServices ? 1 : 0));

        const ServerInterface::SearchResult& result = reply.search;
        ASSERT_EQ(3, result.results.size());
        EXPECT_EQ(3, result.resultCount);
        EXPECT_EQ(1, result.hasType1);
        EXPECT_FALSE(result.isAlternativeSearch);
        EXPECT_TRUE(result.alternativeServices.isEmpty());
        EXPECT_EQ(QStringLiteral("Edificio para habitar."), result.results.at(0).definition);
        EXPECT_EQ(QStringLiteral("5002"), result.results.at(1).defId);
        EXPECT_FALSE(result.results.at(0).isTypeDict10);
        EXPECT_TRUE(result.results.at(1).isTypeDict10);
        EXPECT_EQ(QStringLiteral("Diccionario bilingüe"), result.results.at(1).dictionaryDescription);
        // Dictionaries D1, D2, D1: two summaries in order of first appearance.
        EXPECT_EQ((QStringList{"General", "Bilingüe"}), result.dictionaryShortDescs);
        // The counts run parallel to the names above: two results for General and one for
        // Bilingüe, three in all.
        EXPECT_EQ((QList<int>{2, 1}), result.dictionaryResultCounts);
        // The page text is the whole answer as received, inflated.
        EXPECT_TRUE(result.text.startsWith(QStringLiteral("<?xml")));
        // The answer element is named after the method, as in doDelaySearchResponse, so this also
        // shows that the text belongs to this call.
        EXPECT_TRUE(result.text.contains(QStringLiteral("%1Response").arg(QLatin1String(row.method))));
    }
}

TEST_F(ServerInterfaceSearch, AlternativeServicesAndAnEmptyAnswer)
{
    ASSERT_TRUE(logIn());
    QSignalSpy spy(client.get(), &ServerInterface::searchReceived);
    client->search(QStringLiteral("house"), QString(), true, true, false, 0, QStringLiteral("en"));
    ControlData reply = next(spy);
    ASSERT_EQ(0, reply.errCode);
    EXPECT_TRUE(reply.search.isAlternativeSearch);
    ASSERT_EQ(2, reply.search.alternativeServices.size());
    EXPECT_EQ(QStringLiteral("202"), reply.search.alternativeServices.at(1).serviceId);
    EXPECT_EQ(QStringLiteral("English-Spanish"), reply.search.alternativeServices.at(1).serviceName);

    // Finding nothing is not an error: the code stays 0 and the lists are empty. The same spy
    // serves both searches, so the first answer has to be taken before this call.
    client->search(QStringLiteral("zzzz"), QString(), true, true, false, 0, QStringLiteral("en"));
    reply = next(spy);
    ASSERT_EQ(0, reply.errCode);
    EXPECT_EQ(0, reply.search.resultCount);
    EXPECT_TRUE(reply.search.results.isEmpty());
    EXPECT_TRUE(reply.search.dictionaryShortDescs.isEmpty());
    EXPECT_EQ(0, reply.search.hasType1);
}

TEST_F(ServerInterfaceSearch, ServerCodesMapToErrorsAndPositiveCodesAreWarnings)
{
    ASSERT_TRUE(logIn());
    QSignalSpy spy(client.get(), &ServerInterface::searchReceived);
    // The error code is not simply the service code without its sign: -306 becomes 309 and -401
    // becomes 304. The unknown -999 falls back to 300, and the positive 5 counts as success.
    const struct {
        int outputCode;
        int errCode;
    } rows[] = {{5, 0}, {-306, 309}, {-999, 300}, {-401, 304}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.outputCode);
        Behaviour behaviour;
        behaviour.outputCode = row.outputCode;
        // Queued for a single request, so each search in the loop gets the code of its own row.
        server.queueBehaviour(behaviour);
        const int number = searchCasa();
        const ControlData reply = next(spy);
        EXPECT_EQ(number, reply.seqNum);
        EXPECT_EQ(row.errCode, reply.errCode);
        // A warning still delivers the three results, while an error delivers none.
        EXPECT_EQ(row.errCode == 0 ? 3 : 0, reply.search.results.size());
    }
    const QString log = logText();
    // The log shows the code as the service sent it, -306 and not the mapped 309, and tells
    // warnings from errors.
    EXPECT_TRUE(log.contains(QStringLiteral("ServerInterface::responseSearchReceived WARNING outputCode(5)")));
    EXPECT_TRUE(log.contains(QStringLiteral("ServerInterface::responseSearchReceived ERROR outputCode(-306)")));
}

}  // namespace
