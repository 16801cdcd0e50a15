/*
 * Sends a word search to the server and turns the SOAP answer into a SearchResult. The public
 * searches differ only in their operation code and in whether they carry a service list;
 * publicSearch either holds the arguments for the corporate log-in or passes them on to
 * requestSearch. There the search gets its sequence number, and buildSearchRequest seals the
 * session token and queues the message. The reply is judged in stages, each needing the one
 * before: transport error, outcome code, session token, then the results. The sequence number ties
 * a reply to its search, and stopwatches shared between request and reply mark the phases.
 */
#include "services/ServerInterface.h"

#include <QSet>

#include "core/Language.h"
#include "core/OperationCodes.h"
#include "core/Settings.h"
#include "core/SystemUtils.h"
#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "services/ServiceEndpoints.h"
#include "services/Stopwatch.h"

// The five searches: one request form (with or without a list of
// services) and one answer form, delivered as operation Search.

namespace {

const QString kParser = QStringLiteral("ServerInterface::responseSearchReceived");

// A simple member of a struct; a missing member or one of another shape
// counts as missing.
bool readText(const QtSoapType& parent, const QString& name, QString& text)
{
    // On failure text keeps its former value, so a caller must go by the return value and not by
    // an empty string: a member that is present but empty still succeeds.
    const QtSoapType& member = parent[name];
    if (!member.isValid() || member.kind() != QtSoapType::Simple)
        return false;
    text = member.toString();
    return true;
}

// The chain of && stops at the first member that can't be read, so a false return can leave the
// item partly filled. The caller drops such an item together with the whole answer.
bool readItem(const QtSoapType& element, ServerInterface::SearchResultItem& item)
{
    if (!element.isValid() || element.kind() != QtSoapType::Struct)
        return false;
    // In the order the answer is read; the first missing one fails the item.
    return readText(element, QStringLiteral("servId"), item.servId)
           && readText(element, QStringLiteral("dictionaryId"), item.dictionaryId)
           && readText(element, QStringLiteral("typeDict"), item.typeDict)
           && readText(element, QStringLiteral("type"), item.type)
           && readText(element, QStringLiteral("entry"), item.entry)
           && readText(element, QStringLiteral("dictionaryDescription"), item.dictionaryDescription)
           && readText(element, QStringLiteral("definition"), item.definition)
           && readText(element, QStringLiteral("copyright"), item.copyright)
           && readText(element, QStringLiteral("entryType"), item.entryType)
           && readText(element, QStringLiteral("entryLang"), item.entryLang)
           && readText(element, QStringLiteral("definitionLang"), item.definitionLang)
           && readText(element, QStringLiteral("defId"), item.defId)
           && readText(element, QStringLiteral("voteCount"), item.voteCount)
           && readText(element, QStringLiteral("voteAvg"), item.voteAvg)
           && readText(element, QStringLiteral("prodId"), item.prodId)
           && readText(element, QStringLiteral("wordIndex"), item.wordIndex)
           && readText(element, QStringLiteral("primitive"), item.primitive)
           && readText(element, QStringLiteral("shortDesc"), item.shortDesc);
}

}  // namespace

int ServerInterface::search(const QString& word, const QString& context, bool definition, bool translation,
                            bool extra, int action, const QString& interfaceLanguage)
{
    return publicSearch(Search, word, context, QStringList(), definition, translation, extra, action,
                        interfaceLanguage);
}

int ServerInterface::searchNoDelay(const QString& word, const QString& context, bool definition, bool translation,
                                   bool extra, int action, const QString& interfaceLanguage)
{
    return publicSearch(SearchNoDelay, word, context, QStringList(), definition, translation, extra, action,
                        interfaceLanguage);
}

int ServerInterface::searchInServices(const QString& word, const QString& context, const QStringList& services,
                                      bool definition, bool translation, bool extra, int action,
                                      const QString& interfaceLanguage)
{
    return publicSearch(SearchInServices, word, context, services, definition, translation, extra, action,
                        interfaceLanguage);
}

int ServerInterface::searchInSelectedServices(const QString& word, const QString& context,
                                              const QStringList& services, bool definition, bool translation,
                                              bool extra, int action, const QString& interfaceLanguage)
{
    return publicSearch(SearchInSelectedServices, word, context, services, definition, translation, extra, action,
                        interfaceLanguage);
}

int ServerInterface::searchInServicesCorporate(const QString& word, const QString& context,
                                               const QStringList& services, bool definition, bool translation,
                                               bool extra, int action, const QString& interfaceLanguage)
{
    return publicSearch(SearchInServicesCorporate, word, context, services, definition, translation, extra, action,
                        interfaceLanguage);
}

int ServerInterface::publicSearch(int opCode, const QString& word, const QString& context,
                                  const QStringList& services, bool definition, bool translation, bool extra,
                                  int action, const QString& interfaceLanguage)
{
    // While the corporate log-in is awaited nothing is sent from here. The arguments are copied
    // into one SearchArguments along with the operation code, so that the search can be made later
    // without the caller's variables.
    if (mustHoldForCorporateLogin()) {
        SearchArguments arguments;
        arguments.word = word;
        arguments.context = context;
        arguments.definition = definition;
        arguments.translation = translation;
        arguments.extra = extra;
        arguments.action = action;
        arguments.interfaceLanguage = interfaceLanguage;
        arguments.services = services;
        return holdForCorporateLogin(opCode, arguments);
    }
    return requestSearch(opCode, word, context, definition, translation, action, interfaceLanguage, services);
}

// Every path returns the number under which the search will be answered, even when the reply is
// faked or another request has to go first. A number of zero or more is taken over as it is, so a
// search that already has a number keeps it; a negative one draws a fresh number.
int ServerInterface::requestSearch(int opCode, const QString& word, const QString& context, bool definition,
                                   bool translation, int action, const QString& interfaceLanguage,
                                   const QStringList& services, int number)
{
    // The preparing phase ends here and the wait for the server begins; responseSearchReceived
    // stops the second watch and starts the one for processing.
    prepareStopwatch.stop();
    serverStopwatch.start();
    const int seqNum = number >= 0 ? number : nextSeqNum();
    m_lastSearchSeqNum = seqNum;
    const TestingSettings* testing = TestingSettings::instance();
    // A faked reply is scheduled, not delivered on the spot, so the caller has the returned number
    // in hand before the answer arrives. No request is built in this case.
    if (testing->hasFakeResponse(opCode)) {
        scheduleFakeReply(seqNum, opCode, testing->getControlData(opCode).errCode, 1000);
        return seqNum;
    }
    // A corporate search needs the corporate settings first. Its arguments are parked in
    // m_corporateSearch, m_pendingOperation notes what is to follow, and the contents request goes
    // out instead. The service list passed in is not stored. Starting from a fresh SearchArguments
    // keeps values of an earlier parked search from leaking into this one.
    if (opCode == SearchInServicesCorporate && !hasRequestedSettingsCorporate()) {
        // The search goes out once the content list is known, under this number.
        m_corporateSearch = SearchArguments();
        m_corporateSearch.word = word;
        m_corporateSearch.context = context;
        m_corporateSearch.definition = definition;
        m_corporateSearch.translation = translation;
        m_corporateSearch.action = action;
        m_corporateSearch.interfaceLanguage = interfaceLanguage;
        m_pendingOperation = SearchInServicesCorporate;
        addPublicRequest(buildGetContentsRequest(seqNum, Language::instance()->language(), 1, false));
        return seqNum;
    }
    // For the other two operations the list is withheld by passing a null pointer. This differs
    // from an empty list: null leaves the services argument out of the message, while an empty
    // list still sends an array with no elements.
    const bool withServices =
        opCode == SearchInServicesCorporate || opCode == SearchInServices || opCode == SearchInSelectedServices;
    addPublicRequest(buildSearchRequest(opCode, seqNum, word, context, withServices ? &services : nullptr, definition,
                                        translation, action, interfaceLanguage, 1, false));
    return seqNum;
}

PendingRequest ServerInterface::buildSearchRequest(int opCode, int seqNum, const QString& word,
                                                   const QString& context, const QStringList* services,
                                                   bool definition, bool translation, int action,
                                                   const QString& interfaceLanguage, int tryCount, bool atFront)
{
    QString token;
    // Without a sealed token no message is built. The caller gets a local error reply under the
    // same sequence number, so the search still ends with an answer. For the two operations named
    // here the pending requests are discarded first, before that reply is made; after it, the
    // discard could hit the reply too.
    if (!sealSessionToken(token)) {
        if (opCode == SearchInServicesCorporate || opCode == SearchInServices)
            discardPendingRequests();
        return makeLocalErrorReply(seqNum, opCode, PlatformError);
    }
    QtSoapMessage message = makeMessage(opCode);
    message.addMethodArgument(QtSoapType::string(QStringLiteral("sessionToken"), token));
    if (services) {
        // The ids arrive as text but go out as integers, one element per id in the given order and
        // with duplicates kept. The list "12", "x", "12" is sent as 12, 0, 12.
        QtSoapType array = QtSoapType::array(QStringLiteral("services"), QStringLiteral("int"));
        for (const QString& id : *services)
            array.append(QtSoapType::integer(QStringLiteral("serviceId"), id.toInt()));  // not a number: 0
        message.addMethodArgument(array);
    }
    message.addMethodArgument(QtSoapType::string(QStringLiteral("word"), word));
    message.addMethodArgument(QtSoapType::string(QStringLiteral("context"), context));
    message.addMethodArgument(QtSoapType::boolean(QStringLiteral("definition"), definition));
    message.addMethodArgument(QtSoapType::boolean(QStringLiteral("translation"), translation));
    message.addMethodArgument(QtSoapType::integer(QStringLiteral("action"), action));
    message.addMethodArgument(QtSoapType::string(QStringLiteral("interfaceLang"), interfaceLanguage));
    return addSoapRequest(seqNum, opCode, message, ServiceEndpoints::path(opCode), tryCount, atFront, false);
}

// Each path ends in one response for seqNum, be it a result or an error, except when an expired
// session is being renewed. The result is built up in a local variable and copied into the reply
// only at the end, so a malformed answer never delivers half its items.
void ServerInterface::responseSearchReceived(int errCode, int seqNum, int, const QtSoapMessage& message)
{
    serverStopwatch.stop();
    processStopwatch.start();
    ControlData data(Search);
    data.seqNum = seqNum;
    if (errCode != NoError) {
        data.errCode = errCode;
        emitResponse(data);
        return;
    }

    const QtSoapType& answer = message.returnValue();
    QString sealedToken;
    QString errorMsg;
    int outputCode = 0;
    // An answer without a readable standardResponse has no outcome to judge, so it is a local
    // error and not a server one.
    if (!answer.isValid()
        || !readSealedOutcome(answer[QStringLiteral("standardResponse")], sealedToken, outputCode, errorMsg)) {
        emitLocalError(Search, seqNum);
        return;
    }

    bool warning = false;
    const int mapped = mapOutputCode(outputCode, warning);
    if (mapped != NoError) {
        logError(kParser, outputCode, errorMsg);
        // When renewal starts, the method returns without emitting anything, since the search
        // isn't finished yet. In corporate mode, or if renewExpiredSession returns false, the
        // expiry is reported to the caller like other errors.
        if (mapped == SessionExpired && !Settings::instance()->isCorporate() && renewExpiredSession())
            return;
        data.errCode = mapped;
        emitResponse(data);
        return;
    }
    if (warning)
        logWarning(kParser, outputCode, errorMsg);

    // The new token is stored before the results are looked at, so it stays in use even if the
    // rest of the answer turns out malformed. If it can't be kept, the search fails although the
    // server reported success.
    if (!keepSealedToken(kParser, seqNum, sealedToken)) {
        data.errCode = PlatformError;
        emitResponse(data);
        return;
    }

    SearchResult result;
    bool alternative = false;
    // The flag is mandatory: if it can't be read as a boolean the answer is rejected, not taken as
    // an ordinary search. The list of alternative services is looked at only when the flag is
    // true.
    if (!answer[QStringLiteral("isAlternativeSearch")].toBool(alternative)) {
        emitLocalError(Search, seqNum);
        return;
    }
    result.isAlternativeSearch = alternative;
    if (alternative) {
        const QtSoapType& services = answer[QStringLiteral("alternativeSearchServices")];
        if (services.kind() != QtSoapType::Array) {
            emitLocalError(Search, seqNum);
            return;
        }
        for (int i = 0; i < services.count(); ++i) {
            const QtSoapType& element = services.at(i);
            ServiceInfo info;
            if (element.kind() != QtSoapType::Struct
                || !readText(element, QStringLiteral("serviceId"), info.serviceId)
                || !readText(element, QStringLiteral("serviceName"), info.serviceName)) {
                emitLocalError(Search, seqNum);
                return;
            }
            result.alternativeServices.append(info);
        }
    }

    const QtSoapType& results = answer[QStringLiteral("results")];
    if (results.kind() != QtSoapType::Array) {
        emitLocalError(Search, seqNum);
        return;
    }
    // One bad element rejects the whole answer. That is why resultCount, taken from the array
    // further down, always equals the number of items stored.
    for (int i = 0; i < results.count(); ++i) {
        SearchResultItem item;
        if (!readItem(results.at(i), item)) {
            emitLocalError(Search, seqNum);
            return;
        }
        // The type codes are compared as text, so "10" matches but "010" would not. One item of
        // type "1" is enough to set hasType1 for the whole result.
        item.isTypeDict10 = item.typeDict == QLatin1String("10");
        AppLog::instance()->system()->debug("Content=%1 type=%2", item.dictionaryDescription, item.typeDict);
        if (item.type == QLatin1String("1"))
            result.hasType1 = 1;
        result.results.append(item);
    }
    result.resultCount = results.count();
    result.text = m_transport.getResponseText();

    // Builds two parallel lists with one entry per dictionary, in order of first appearance; index
    // i in both means the same dictionary. For items with dictionary ids 7, 9, 7 the descriptions
    // are those of the first 7 and of 9, and the counts are 2 and 1. The counts add up to the
    // number of results, and with no results both lists stay empty.
    QSet<QString> seen;
    for (const SearchResultItem& item : result.results) {
        if (seen.contains(item.dictionaryId))
            continue;
        seen.insert(item.dictionaryId);
        int count = 0;
        for (const SearchResultItem& other : result.results)
            count += other.dictionaryId == item.dictionaryId ? 1 : 0;
        result.dictionaryShortDescs.append(item.shortDesc);
        result.dictionaryResultCounts.append(count);
    }
    data.search = result;
    emitResponse(data);
}
