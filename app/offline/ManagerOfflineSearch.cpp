/*
 * Turns every kind of search into one run of the offline search thread. The public variants differ
 * only in their arguments and all end in startOfflineSearch, which claims the thread, hands it a
 * filled request and starts it. The caller gets a sequence number at once, and the answer comes
 * later through slotSearchReceivedThread, which passes it on as searchReceived. The stopwatches
 * follow the same path, so the start and the slot must stay paired for the timings to make sense.
 */
#include "offline/ManagerOffline.h"

#include "core/Settings.h"
#include "log/AppLog.h"
#include "services/Stopwatch.h"

// The list of services has no name because it is ignored: the installed dictionaries answer
// whatever services were chosen.
int ManagerOffline::searchInServicesCorporate(const QString& word, const QString& context, const QStringList&,
                                              bool definition, bool translation, bool images, int action,
                                              const QString& interfaceLanguage, const QString& callbackScript,
                                              const QString& captureScripts)
{
    return startOfflineSearch(word, context, definition, translation, images, action, interfaceLanguage,
                              callbackScript, captureScripts);
}

int ManagerOffline::searchInSelectedServices(const QString& word, const QString& context, const QStringList&,
                                             bool definition, bool translation, bool images, int action,
                                             const QString& interfaceLanguage, const QString& callbackScript,
                                             const QString& captureScripts)
{
    return startOfflineSearch(word, context, definition, translation, images, action, interfaceLanguage,
                              callbackScript, captureScripts);
}

int ManagerOffline::searchInServices(const QString& word, const QString& context, const QStringList&,
                                     bool definition, bool translation, bool images, int action,
                                     const QString& interfaceLanguage, const QString& callbackScript,
                                     const QString& captureScripts)
{
    return startOfflineSearch(word, context, definition, translation, images, action, interfaceLanguage,
                              callbackScript, captureScripts);
}

int ManagerOffline::searchNoDelay(const QString& word, const QString& context, bool definition, bool translation,
                                  bool images, int action, const QString& interfaceLanguage,
                                  const QString& callbackScript, const QString& captureScripts)
{
    return startOfflineSearch(word, context, definition, translation, images, action, interfaceLanguage,
                              callbackScript, captureScripts);
}

int ManagerOffline::search(const QString& word, const QString& context, bool definition, bool translation,
                           bool images, int action, const QString& interfaceLanguage, const QString& callbackScript,
                           const QString& captureScripts)
{
    return startOfflineSearch(word, context, definition, translation, images, action, interfaceLanguage,
                              callbackScript, captureScripts);
}

// The unnamed arguments (images, action, interface language, callback script) have no effect here;
// of the two scripts only captureScripts travels on to the page.
int ManagerOffline::startOfflineSearch(const QString& word, const QString& context, bool definitions,
                                       bool translations, bool, int, const QString&, const QString&,
                                       const QString& captureScripts)
{
    OfflineSearchThread* thread = OfflineSearchThread::instance();
    if (!thread)
        return -1;
    // The claim is held from here until run() clears it, so no path after it may return without
    // starting the thread, or later searches would all be refused.
    if (!thread->claim()) {
        AppLog::instance()->system()->warn(
            QStringLiteral("Discard new offline search as a previous search is in process ..."));
        return -1;
    }
    // The previous run clears busy just before it emits; let it return.
    if (thread->isRunning())
        thread->wait();

    // The wait above is needed because start() does nothing on a thread that is still running:
    // this request would never run, and its claim would never be released. It also means that no
    // run is reading the old request when it is replaced.
    OfflineSearchThread::Request request;
    request.manager = this;
    request.contentKey = Settings::instance()->contentKey().toUtf8();
    request.pageScript = captureScripts;
    // Numbers are taken only after the claim, so a discarded search uses none: accepted,
    // discarded, accepted gives 0, -1, 1.
    request.seqNum = nextSeqNum++;
    request.word = word;
    request.context = context;
    request.definitions = definitions;
    request.translations = translations;
    thread->setRequest(request);
    // The engine plays the server's part in the search's timing line.
    prepareStopwatch.stop();
    serverStopwatch.start();
    thread->start(QThread::InheritPriority);
    return request.seqNum;
}

// Ends the engine's share of the timing, begun just before the thread started, and opens the
// processing share before receivers get the unchanged reply.
void ManagerOffline::slotSearchReceivedThread(const ServerInterface::ControlData& data)
{
    serverStopwatch.stop();
    processStopwatch.start();
    emit searchReceived(data);
}
