/*
 * Fetches the user's content list, keeps the last good copy and sends changes back. getContents
 * may be held until a corporate log-in is done, and its answer may first start a batch of cover
 * downloads, whose end then triggers the response. The same fetch serves a corporate search:
 * m_pendingOperation tells the answer handler whether to report the list or to go on with the
 * search. Updates are remembered by sequence number until answered, then merged into the last
 * list.
 */
#include "services/ServerInterface.h"

#include <QSet>

#include "core/Language.h"
#include "core/OperationCodes.h"
#include "core/Settings.h"
#include "core/SystemUtils.h"
#include "log/AppLog.h"
#include "services/ContentImages.h"
#include "services/ServiceEndpoints.h"
#include "services/Stopwatch.h"

// The user's content list: fetched with GetContents (which also starts the
// download of covers not yet known) and sent back, in the user's order,
// with UpdateContents.

namespace {

const QString kGetParser = QStringLiteral("ServerInterface::responseGetContentsReceived");
const QString kUpdateParser = QStringLiteral("ServerInterface::responseUpdateContentsReceived");

// Accepts only a simple value, so a nested structure or array under this name counts as missing.
// text is unchanged on failure.
bool readText(const QtSoapType& parent, const char* name, QString& text)
{
    const QtSoapType& member = parent[QLatin1String(name)];
    if (!member.isValid() || member.kind() != QtSoapType::Simple)
        return false;
    text = member.toString();
    return true;
}

// Stops at the first member that is missing or of the wrong kind, leaving content partly filled,
// so the caller must drop it when this returns false.
bool readContent(const QtSoapType& element, ServerInterface::Content& content, QString& imageUrl)
{
    if (element.kind() != QtSoapType::Struct)
        return false;
    return readText(element, "serviceId", content.serviceId) && readText(element, "productName", content.productName)
           && readText(element, "sortOrder", content.sortOrder)
           && element[QStringLiteral("active")].toBool(content.active)
           && readText(element, "description", content.description)
           && readText(element, "imageProductUrl", imageUrl);
}

}  // namespace

int ServerInterface::getContents(int language, bool downloadCovers)
{
    // Stored rather than passed along, because it is read only when the answer arrives, possibly
    // after a log-in.
    m_downloadCovers = downloadCovers;
    // While covers are downloading no request is made: -1 is not a sequence number and no response
    // follows it.
    if (m_downloadingCovers)
        return -1;
    if (mustHoldForCorporateLogin()) {
        SearchArguments arguments;
        arguments.language = language;
        return holdForCorporateLogin(GetContents, arguments);
    }
    return requestGetContents(language);
}

int ServerInterface::requestGetContents(int language, int number)
{
    getContentsStopwatch.start();
    // A number of 0 or more is reused, so a request made earlier keeps its number; a negative one
    // draws the next.
    const int seqNum = number >= 0 ? number : nextSeqNum();
    m_pendingOperation = GetContents;
    addPublicRequest(buildGetContentsRequest(seqNum, language, 1, false));
    return seqNum;
}

int ServerInterface::updateContents(const Contents& contents)
{
    const int seqNum = nextSeqNum();
    // Stored before the request is built, so the copy is there for whichever answer comes under
    // this number.
    m_sentContents.insert(seqNum, contents);
    addPublicRequest(buildUpdateContentsRequest(seqNum, contents, 1, false));
    return seqNum;
}

namespace {

// The last list as the service keeps it after an update: the contents sent,
// in the order sent and with their new flags, then the others as they were.
ServerInterface::Contents afterUpdate(const ServerInterface::Contents& last, const ServerInterface::Contents& sent)
{
    // With A, B, C as the last list and C, A sent, the result is C, A, B.
    ServerInterface::Contents updated;
    QSet<QString> named;
    for (const ServerInterface::Content& content : sent) {
        // The same filter as in buildUpdateContentsRequest, so the merged list matches what was
        // really sent.
        if (content.serviceId.isEmpty() || named.contains(content.serviceId))
            continue;
        named.insert(content.serviceId);
        ServerInterface::Content entry = content;
        for (const ServerInterface::Content& known : last) {
            if (known.serviceId == content.serviceId) {
                // The known entry wins because it carries data the sender may lack, such as cover
                // keys; only the active flag is taken over. A content not in the last list stays
                // as sent.
                entry = known;
                entry.active = content.active;
                break;
            }
        }
        updated.append(entry);
    }
    for (const ServerInterface::Content& content : last) {
        if (!named.contains(content.serviceId))
            updated.append(content);
    }
    return updated;
}

} // namespace

// Empties the list and the search result but leaves the other fields of the stored response alone.
// With the list empty, a later update has nothing to merge into.
void ServerInterface::clearLastContentsData()
{
    m_lastContentsData.contents.clear();
    m_lastContentsData.search = SearchResult();
}

PendingRequest ServerInterface::buildGetContentsRequest(int seqNum, int language, int tryCount, bool atFront)
{
    // The answer handler ignores the number it is passed and reports under this one, so it is set
    // before sealing can fail.
    m_getContentsSeqNum = seqNum;
    QString token;
    if (!sealSessionToken(token))
        return makeLocalErrorReply(seqNum, GetContents, PlatformError);
    QtSoapMessage message = makeMessage(GetContents);
    message.addMethodArgument(QtSoapType::string(QStringLiteral("sessionToken"), token));
    message.addMethodArgument(
        QtSoapType::string(QStringLiteral("language"), languageCode(static_cast<Language::LangEnum>(language))));
    return addSoapRequest(seqNum, GetContents, message, ServiceEndpoints::path(GetContents), tryCount, atFront,
                          false);
}

PendingRequest ServerInterface::buildUpdateContentsRequest(int seqNum, const Contents& contents, int tryCount,
                                                           bool atFront)
{
    QString token;
    if (!sealSessionToken(token))
        return makeLocalErrorReply(seqNum, UpdateContents, PlatformError);
    QtSoapMessage message = makeMessage(UpdateContents);
    message.addMethodArgument(QtSoapType::string(QStringLiteral("sessionToken"), token));
    QtSoapType array = QtSoapType::array(QStringLiteral("contents"), QStringLiteral("Content"));
    // The order sent is the list's: positions 0, 1, 2, ... of the entries
    // that name a content, each content once.
    QSet<QString> sent;
    for (const Content& content : contents) {
        if (content.serviceId.isEmpty() || sent.contains(content.serviceId))
            continue;
        QtSoapType entry = QtSoapType::structure(QStringLiteral("content"));
        entry.append(QtSoapType::string(QStringLiteral("serviceId"), content.serviceId));
        entry.append(QtSoapType::string(QStringLiteral("productName"), content.productName));
        // The size is read before this content is inserted, which makes it the next free position.
        // For A, an entry without id, A again and B, the service gets A at 0 and B at 1; the
        // entry's own sortOrder isn't used.
        entry.append(QtSoapType::string(QStringLiteral("sortOrder"), QString::number(sent.size())));
        entry.append(QtSoapType::boolean(QStringLiteral("active"), content.active));
        array.append(entry);
        sent.insert(content.serviceId);
    }
    message.addMethodArgument(array);
    return addSoapRequest(seqNum, UpdateContents, message, ServiceEndpoints::path(UpdateContents), tryCount,
                          atFront, false);
}

void ServerInterface::responseGetContentsReceived(int errCode, int, int, const QtSoapMessage& message)
{
    const int seqNum = m_getContentsSeqNum;
    // Taken at the start, so that every exit below answers for the same operation.
    const int operation = m_pendingOperation;
    Contents contents;
    QStringList coverUrls;
    if (errCode == NoError) {
        const QtSoapType& answer = message.returnValue();
        QString sealedToken;
        QString errorMsg;
        int code = 0;
        if (!answer.isValid()
            || !readSealedOutcome(answer[QStringLiteral("standardResponse")], sealedToken, code, errorMsg)) {
            emitLocalError(operation == GetContents ? int(GetContents) : int(Search), seqNum);
            return;
        }
        errCode = outcomeErrCode(kGetParser, code, errorMsg);
        // Logged in again, the request goes out again under its number.
        if (errCode == SessionExpired && renewExpiredSession())
            return;
        // A good outcome isn't enough: without the renewed token later requests would lack a valid
        // session, so a token that can't be opened makes the whole answer a PlatformError.
        if (errCode == NoError && !keepSealedToken(kGetParser, seqNum, sealedToken))
            errCode = PlatformError;
        if (errCode == NoError) {
            const QtSoapType& results = answer[QStringLiteral("results")];
            // An empty array is a valid, empty list; only something that isn't an array is an
            // error.
            if (results.kind() != QtSoapType::Array) {
                emitLocalError(operation == GetContents ? int(GetContents) : int(Search), seqNum);
                return;
            }
            QSet<QString> seen;
            for (int i = 0; i < results.count(); ++i) {
                Content content;
                QString imageUrl;
                if (!readContent(results.at(i), content, imageUrl)) {
                    // A partial list is no list: the last one stays.
                    emitLocalError(operation == GetContents ? int(GetContents) : int(Search), seqNum);
                    return;
                }
                if (seen.contains(content.serviceId)) {
                    AppLog::instance()->network()->warn("%1: content %2 listed twice; the first one is kept",
                                                        kGetParser, content.serviceId);
                    continue;
                }
                seen.insert(content.serviceId);
                if (!imageUrl.isEmpty()) {
                    // The suffix is appended without a separator: "covers/a_" becomes
                    // "covers/a_enabled.png". The keys are set even when covers aren't wanted,
                    // while the addresses are set only when they are to be downloaded.
                    content.enabledCoverKey = imageUrl + QStringLiteral("enabled.png");
                    content.disabledCoverKey = imageUrl + QStringLiteral("disabled.png");
                    if (m_downloadCovers) {
                        content.enabledCoverUrl = content.enabledCoverKey;
                        content.disabledCoverUrl = content.disabledCoverKey;
                        coverUrls << content.enabledCoverUrl << content.disabledCoverUrl;
                    }
                }
                contents.append(content);
            }
        }
    }

    // A list fetched for a corporate search answers as that search.
    ControlData data(operation == GetContents ? int(GetContents) : int(Search));
    data.seqNum = seqNum;
    data.errCode = errCode;
    if (errCode != NoError) {
        // A failed answer leaves the last list in place for the windows
        // that show it and send it back.
        emitResponse(data);
        return;
    }
    data.contents = contents;
    // Must be stored before the downloads start, because finishCoverBatch and endCoverBatch answer
    // from this copy, and an address that can't be fetched ends the batch within
    // startCoverDownloads.
    m_lastContentsData = data;

    QStringList added;
    ContentImages* cache = ContentImages::instance();
    for (const QString& url : coverUrls) {
        // Inserting each address as it is accepted means contents that share a cover download it
        // once, and cached covers aren't fetched again.
        if (!m_pendingCovers.contains(url) && !cache->contains(url)) {
            m_pendingCovers.insert(url);
            added.append(url);
        }
    }
    if (!added.isEmpty()) {
        // Answered when the batch of covers ends.
        m_windowBatch = false;
        startCoverDownloads(added);
        return;
    }
    if (operation == GetContents)
        emitResponse(data);
    else
        continueCorporateSearch(contents);
}

// Resumes a search that had to wait for the list. The contents are merged into Settings first,
// because the active ids for the search are read from there.
void ServerInterface::continueCorporateSearch(const Contents& contents)
{
    Settings* settings = Settings::instance();
    settings->mergeContents(contents);
    setHasRequestedSettingsCorporate(true);
    settings->save();
    QStringList ids;
    settings->activeServiceIds(ids);
    // Works on a copy, so the arguments stay the same while requestSearch runs. The search goes
    // out under m_lastSearchSeqNum, not a new number.
    const SearchArguments a = m_corporateSearch;
    requestSearch(SearchInServicesCorporate, a.word, a.context, a.definition, a.translation, a.action,
                  a.interfaceLanguage, ids, m_lastSearchSeqNum);
}

void ServerInterface::responseUpdateContentsReceived(int errCode, int seqNum, int, const QtSoapMessage& message)
{
    if (errCode == NoError) {
        const QtSoapType& answer = message.returnValue();
        QString sealedToken;
        QString errorMsg;
        int code = 0;
        if (!readSealedOutcome(answer, sealedToken, code, errorMsg)) {
            // This exit skips the take below, so the remembered contents are dropped here.
            m_sentContents.remove(seqNum);
            emitLocalError(UpdateContents, seqNum);
            return;
        }
        errCode = outcomeErrCode(kUpdateParser, code, errorMsg);
        // The remembered contents stay in place on renewal, since the repeated request is answered
        // under the same number and needs them then.
        if (errCode == SessionExpired && renewExpiredSession())
            return;
        if (errCode == NoError && !keepSealedToken(kUpdateParser, seqNum, sealedToken))
            errCode = PlatformError;
    }
    // Taken on failure too, which ends the entry's life, but merged only after NoError and only
    // into a list that isn't empty.
    const Contents sent = m_sentContents.take(seqNum);
    if (errCode == NoError && !m_lastContentsData.contents.isEmpty())
        m_lastContentsData.contents = afterUpdate(m_lastContentsData.contents, sent);
    ControlData data(UpdateContents);
    data.seqNum = seqNum;
    data.errCode = errCode;
    emitResponse(data);
}
