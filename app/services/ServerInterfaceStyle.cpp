/*
 * Fetches the result style sheets and the style text computed from the user's preferences.
 * requestXsls draws a sequence number for each sheet and sends the GETs; responseXslReceived finds
 * the language again by looking up that number in m_xslSeqNums, whose slots run parallel to
 * kSheets. The style text goes by SOAP instead: computeStyle remembers the preferences and queues
 * the request, and its reply renews the session token, stores the text in m_css and announces it.
 */
#include "services/ServerInterface.h"

#include <QNetworkReply>
#include <QTextCodec>
#include <QUrl>

#include "core/OperationCodes.h"
#include "core/TestingSettings.h"
#include "core/XmlUtils.h"
#include "log/AppLog.h"
#include "services/ServiceEndpoints.h"

// The style text of the user's result preferences (ComputeStyle) and the
// result style sheets: one plain GET per interface language.

namespace {

const QString kStyleParser = QStringLiteral("ServerInterface::responseComputeStyleReceived");
const char* const kXslPath = "/zd2/xsl/langSearchResultsXsl.php?lang=%1";

// The order in which the sheets are numbered and asked for.
const struct {
    // The index is the link between a sheet and its request, so a new language needs a larger
    // array here, in m_xslSeqNums and in the loops that count to 5.
    const char* code;
    Language::LangEnum language;
} kSheets[5] = {{"en", Language::English}, {"es", Language::Spanish}, {"ca", Language::Catalan},
                {"ru", Language::Russian}, {"it", Language::Italian}};

}  // namespace

void ServerInterface::requestXsls()
{
    // All the numbers are drawn before the first request is built, so the table is complete by the
    // time a reply has to be looked up in it.
    for (int i = 0; i < 5; ++i)
        m_xslSeqNums[i] = nextSeqNum();
    AppLog::instance()->network()->info("Result style sheets requested (seq %1 to %2)", m_xslSeqNums[0],
                                        m_xslSeqNums[4]);
    for (int i = 0; i < 5; ++i)
        buildXslRequest(m_xslSeqNums[i], QLatin1String(kSheets[i].code), 1, false);
}

PendingRequest ServerInterface::buildXslRequest(int seqNum, const QString& languageCode, int tryCount, bool atFront)
{
    // The code fills the %1 of the path, so "es" asks for a query ending in lang=es.
    const QNetworkRequest request(QUrl(buildServiceUrl(QString::fromLatin1(kXslPath).arg(languageCode))));
    return addHttpRequest(seqNum, ResultStyleSheet, request, tryCount, atFront, PendingRequest::HttpGet);
}

void ServerInterface::responseXslReceived(int errCode, int seqNum, int, QNetworkReply*, const QByteArray& body)
{
    // By its byte-order mark, else Latin-1.
    QTextCodec* codec = QTextCodec::codecForUtfText(body, QTextCodec::codecForName("ISO-8859-1"));
    const QString text = errCode == NoError ? codec->toUnicode(body) : QString();
    // A sheet is parsed for every page: one that would cost the parser more
    // than any real sheet is refused like a failed download. Its parser
    // keeps entity references as they are, so sheets may declare entities.
    XmlBounds bounds = TestingSettings::instance()->xmlBounds();
    bounds.internalSubsetAllowed = true;
    QString why;
    // The cost is checked only for a download that succeeded. A refusal just sets errCode, so that
    // it takes the same failure path as a network error.
    if (errCode == NoError && !xmlCostWithin(text, bounds, &why)) {
        AppLog::instance()->network()->warn("Result style sheet refused: %1", why);
        errCode = PlatformError;
    }
    // One failed sheet discards the pending requests, and xslResultsReceived is not emitted for
    // it. The waiting public request at the head gets the error under its own number and operation
    // code; if none waits, nobody is told.
    if (errCode != NoError) {
        discardPendingRequests();
        // The request that asked for the sheets (normally a log-in) fails.
        if (!m_publicRequests.isEmpty()) {
            const PendingRequest head = frontPublicRequest();
            scheduleLocalReply(head.seqNum, head.opCode, errCode, 10);
        }
        return;
    }
    // A reply whose number is in none of the slots falls through the loop and is dropped without a
    // signal.
    for (int i = 0; i < 5; ++i) {
        if (m_xslSeqNums[i] == seqNum) {
            emit xslResultsReceived(kSheets[i].language, text);
            return;
        }
    }
}

int ServerInterface::computeStyle(const SearchPreferences& preferences)
{
    const int seqNum = nextSeqNum();
    // Remembered before the request is sent, so m_preferences holds the latest choice even if the
    // server later rejects it.
    m_preferences = preferences;
    addPublicRequest(buildComputeStyleRequest(seqNum, preferences, 1, false));
    return seqNum;
}

PendingRequest ServerInterface::buildComputeStyleRequest(int seqNum, const SearchPreferences& preferences,
                                                         int tryCount, bool atFront)
{
    QString token;
    if (!sealSessionToken(token))
        return makeLocalErrorReply(seqNum, ComputeStyle, PlatformError);
    QtSoapMessage message = makeMessage(ComputeStyle);
    message.addMethodArgument(QtSoapType::string(QStringLiteral("sessionToken"), token));
    message.addMethodArgument(preferencesArgument(preferences));
    return addSoapRequest(seqNum, ComputeStyle, message, ServiceEndpoints::path(ComputeStyle), tryCount, atFront,
                          false);
}

// Each step runs only while errCode is still NoError, and the first failure is what gets reported.
// On failure m_css keeps its former text and cssChanged is not emitted.
void ServerInterface::responseComputeStyleReceived(int errCode, int seqNum, int, const QtSoapMessage& message)
{
    ControlData data(ComputeStyle);
    data.seqNum = seqNum;
    if (errCode == NoError) {
        const QtSoapType& answer = message.returnValue();
        const QtSoapType& standard = answer[QStringLiteral("standardResponse")];
        const QtSoapType& sealedToken = standard[QStringLiteral("sessionToken")];
        int code = 0;
        QString errorMsg;
        if (!answer.isValid() || !sealedToken.isValid() || !readOutcome(standard, code, errorMsg)) {
            emitLocalError(ComputeStyle, seqNum);
            return;
        }
        errCode = outcomeErrCode(kStyleParser, code, errorMsg);
        // A renewal that starts ends the method without a response; if it doesn't start, the
        // expiry is reported as the error.
        if (errCode == SessionExpired && renewExpiredSession())
            return;
        if (errCode == NoError && !keepSealedToken(kStyleParser, seqNum, sealedToken.toString()))
            errCode = PlatformError;
        if (errCode == NoError) {
            const QtSoapType& css = answer[QStringLiteral("css")];
            if (!css.isValid() || css.kind() != QtSoapType::Simple) {
                emitLocalError(ComputeStyle, seqNum);
                return;
            }
            m_css = css.toString();
            // Listeners to cssChanged hear of the new text before the response itself goes out.
            emit cssChanged(m_css);
            data.css = m_css;
        }
    }
    data.errCode = errCode;
    emitResponse(data);
}
