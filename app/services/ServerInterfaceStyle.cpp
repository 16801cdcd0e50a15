#include "services/ServerInterface.h"

#include <QNetworkReply>
#include <QTextCodec>
#include <QUrl>

#include "core/AppLog.h"

// The result style sheets: one plain GET per interface language.

namespace {

const char* const kXslPath = "/zd2/xsl/langSearchResultsXsl.php?lang=%1";

// The order in which the sheets are numbered and asked for.
const struct {
    const char* code;
    Language::LangEnum language;
} kSheets[5] = {{"en", Language::English}, {"es", Language::Spanish}, {"ca", Language::Catalan},
                {"ru", Language::Russian}, {"it", Language::Italian}};

}  // namespace

void ServerInterface::requestXsls()
{
    for (int i = 0; i < 5; ++i)
        m_xslSeqNums[i] = nextSeqNum();
    AppLog::instance()->network()->info("Result style sheets requested (seq %1 to %2)", m_xslSeqNums[0],
                                        m_xslSeqNums[4]);
    for (int i = 0; i < 5; ++i)
        buildXslRequest(m_xslSeqNums[i], QLatin1String(kSheets[i].code), 1, false);
}

PendingRequest ServerInterface::buildXslRequest(int seqNum, const QString& languageCode, int tryCount, bool atFront)
{
    const QNetworkRequest request(QUrl(buildServiceUrl(QString::fromLatin1(kXslPath).arg(languageCode))));
    return addHttpRequest(seqNum, ResultStyleSheet, request, tryCount, atFront, PendingRequest::HttpGet);
}

void ServerInterface::responseXslReceived(int errCode, int seqNum, int, QNetworkReply*, const QByteArray& body)
{
    if (errCode != NoError) {
        discardPendingRequests();
        // The request that asked for the sheets (normally a log-in) fails.
        if (!m_publicRequests.isEmpty()) {
            const PendingRequest head = frontPublicRequest();
            scheduleLocalReply(head.seqNum, head.opCode, errCode, 10);
        }
        return;
    }
    // By its byte-order mark, else Latin-1.
    QTextCodec* codec = QTextCodec::codecForUtfText(body, QTextCodec::codecForName("ISO-8859-1"));
    const QString text = codec->toUnicode(body);
    for (int i = 0; i < 5; ++i) {
        if (m_xslSeqNums[i] == seqNum) {
            emit xslResultsReceived(kSheets[i].language, text);
            return;
        }
    }
}
