#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

#include "pageguard/PageSources.h"

class PageScriptGuard;
class QWebFrame;

// Times the engine's own work on the window's thread: its shared timer (all
// pages' script timers, layout, parsing) and its network callbacks (scripts
// that run as they arrive). Each is delivered here, after the guarded
// pages' documents are checked, and charged afterwards.
class EngineWork
{
public:
    // `guard`'s page is guarded from now on; the first hooks the timing in.
    static void add(PageScriptGuard* guard);
    static void remove(PageScriptGuard* guard);
    // A page of the program's own began or ended a load: while one loads,
    // and for a second after, the engine's work is its.
    static void ownPageLoading(QObject* page, bool loading);
    // The engine's shared work is charged to more than one page or frame
    // now: a stop it causes cannot be told to be that page's, and holds
    // nothing.
    static bool sharedCharge();
    // The sources all the bearers of a shared charge have: those are held.
    static QSet<QString> sharedSources();
    // A script of `page` runs long (the engine's time-limit callback asks
    // between its steps): the memory it took so far is charged now.
    static void longRun(QObject* page);

private:
    static bool delivering;
    static qint64 memoryKiB;

    // The engine is built without type information, so the sanitizer's
    // check of the receiver's dynamic type cannot tell its objects apart.
    static __attribute__((no_sanitize("vptr"))) bool measure(void** data);
    // Delivers what a reply of a guarded page brings (`deliver`), timed and
    // charged to its page: a page's scripts may run as its answer is
    // parsed, and the handlers of replies that arrive together are charged
    // one by one, the window's events coming between two long ones. False,
    // with nothing delivered, for any other receiver.
    // Any receiver comes here, as to `measure`.
    static __attribute__((no_sanitize("vptr"))) bool deliverReply(QObject* receiver,
                                                                  const std::function<void()>& deliver);
    // What was put off for the window's turns runs as a delivery to the
    // reply would.
    static void runPutOff(QObject* context, const std::function<void()>& call);
    static void chargePainting(const QObject* view, qint64 usecs);
    // A piece of a run: from a frame's mark (or the run's start, for the
    // frame whose reply it hands over) to the next mark or the run's end.
    struct Span {
        QPointer<QWebFrame> frame;
        qint64 usecs;
    };
    // Reads the marks the frames left as their scripts began; `first`
    // had the run from its start. None when the clock could not be read.
    static std::vector<Span> spans(qint64 startNsecs, qint64 endNsecs, QWebFrame* first);
    static void chargeReply(const QObject* page, qint64 usecs, const std::vector<Span>& spans);
    static bool ownPageWorks();
    // A page under a guard (`page` is a QWebPage, or null).
    static bool guarded(const QObject* page);
    // A view that shows a page under a guard.
    static bool shownGuarded(const QObject* view);
    // A page's scripts may end another page while the list is walked.
    static std::vector<QPointer<PageScriptGuard>> current();
    static void checkDocuments();
    // `spans`: whose scripts the run's pieces ran.
    static void charge(qint64 usecs, const std::vector<Span>& spans);
    // The run told to the frames of `guard`'s page: its pieces, and what
    // is left of the run to those that put elements in lately (the layout
    // is likeliest theirs), else to no frame.
    static std::vector<std::pair<QWebFrame*, qint64>> sharesOf(const PageScriptGuard* guard, qint64 usecs,
                                                               const std::vector<Span>& spans);
    // Those of `guard`'s page among them (or, lacking any, those that put
    // elements in lately).
    static std::vector<QWebFrame*> framesOf(const PageScriptGuard* guard, const std::vector<PageSources::Ran>& ran);
    // Reads the process's memory at a run's start (`inRun` false: what
    // came between runs is nobody's, what was given back is taken off)
    // and end, or in its middle (what the run took is charged to the frames
    // that ran in it, else to the page `running` works for).
    static void settleMemory(bool inRun, const QObject* running = nullptr, bool midRun = false);
    static PageScriptGuard* guardOf(const QObject* page);
};
