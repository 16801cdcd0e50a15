/*
 * Runs one dictionary search at a time on its own thread and turns the outcome into the reply
 * record that the web service would give. A caller claims the thread, sets the request and starts
 * it; run() asks the manager for the page, buildReply makes either an error or a finished page of
 * it, and the signal carries the reply out. The busy flag is the only guard on the shared request,
 * so that order must be kept.
 */
#include "offline/OfflineSearchThread.h"

#include <QCoreApplication>

#include "log/AppLog.h"
#include "offline/ManagerOffline.h"
#include "offline/PageText.h"

namespace {

// A word longer than the line breaks anywhere rather than widen the page.
const char kNotFoundTemplate[] =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><head>"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; bgcolor=\"#ffffff\"></head><body>"
    "<p style=\"font-family:arial;font-size:16px;color:#f2644d;word-wrap:break-word;word-break:break-word\">%1</p>"
    "</body></html>";

// The word comes from the search box or from another program's screen: it
// must never become markup in a page that has the script bridge.
// An ampersand is escaped too, so that "&amp;" typed shows as typed.
QString markupSafe(const QString& text)
{
    return text.toHtmlEscaped();
}

}  // namespace

OfflineSearchThread* OfflineSearchThread::instance()
{
    static OfflineSearchThread thread;
    return &thread;
}

OfflineSearchThread::OfflineSearchThread()
{
    ServerInterface::instance()->initialize();
}

OfflineSearchThread::~OfflineSearchThread()
{
    // A QThread must not be destroyed while it runs, so a search still under way is left to finish
    // first.
    wait();
}

bool OfflineSearchThread::claim()
{
    bool expected = false;
    // Test and set are one atomic step: of two callers that find the thread free, only one gets
    // true.
    return m_busy.compare_exchange_strong(expected, true);
}

void OfflineSearchThread::run()
{
    m_busy = true;
    const Request request = m_request;
    QString text;
    // Stays NotBound when the request names no manager, so the caller still gets an error reply
    // under its number.
    Outcome outcome = Outcome::NotBound;
    if (request.manager) {
        outcome = request.manager->searchHtml(request.contentKey, request.word.toUtf8(), request.context.toUtf8(),
                                              request.definitions, request.translations, text);
    }
    const ServerInterface::ControlData reply =
        buildReply(request.seqNum, outcome, text, request.word, request.pageScript);
    // Cleared before the signal, so that a receiver that searches again on getting the reply is
    // not refused by its own finished search.
    m_busy = false;
    emit searchReceivedThread(reply);
}

ServerInterface::ControlData OfflineSearchThread::buildReply(int seqNum, Outcome outcome, const QString& text,
                                                             const QString& word, const QString& pageScript)
{
    ServerInterface::ControlData data;
    data.seqNum = seqNum;
    AppLogger* log = AppLog::instance()->system();
    switch (outcome) {
    case Outcome::EngineError:
        log->warn(QStringLiteral("Offline search failed: the dictionary engine answered with an error"));
        data.errCode = ServerInterface::PlatformError;
        return data;
    case Outcome::NoDictionary:
        log->warn(QStringLiteral("Offline search failed: no dictionary is installed"));
        data.errCode = ServerInterface::PlatformError;
        return data;
    case Outcome::NotBound:
        log->warn(QStringLiteral("Offline search failed: the dictionary engine is not initialized"));
        data.errCode = ServerInterface::PlatformError;
        return data;
    case Outcome::Page:
        break;
    }

    QString page = postProcessHtml(text, pageScript);
    // A word that is not found is no error: the reply carries a page saying so and errCode is left
    // alone, unlike the failures above.
    if (page.isEmpty()) {
        page = notFoundPage(word);
        log->warn(QStringLiteral("Search for a word returns nothing"));
    }
    data.search.text = page;
    data.search.results.append(ServerInterface::SearchResultItem());
    data.search.isAlternativeSearch = true;
    return data;
}

QString OfflineSearchThread::postProcessHtml(const QString& page, const QString& pageScript)
{
    QString processed = page;
    // The marker follows every closing style tag, so a page with two gets two, and a page with
    // none gets none from this step.
    processed.replace(QLatin1String("</style>"), QLatin1String("</style>\n{dovodir_javascript}\n"));
    insertDovodirJavascript(processed, pageScript);
    return processed;
}

QString OfflineSearchThread::notFoundPage(const QString& word)
{
    const QString message = QCoreApplication::translate(
        "ManagerOffline",
        "Lo sentimos, la palabra \"%2\" no se encuentra en los diccionarios que tienes disponibles sin conexi\u00f3n.");
    // The first arg() fills the template's %1 with the message, which brings in %2 for the second.
    // The word goes in last, so a typed "%1" is shown as it is and not taken for a place to fill.
    // A translation must keep the %2.
    return QString::fromLatin1(kNotFoundTemplate).arg(message).arg(markupSafe(word));
}
