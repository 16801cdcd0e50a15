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
    // A timer's script of a guarded page's frame begins or ends (its check
    // of its document tells): the memory taken before it and in it is
    // settled at that moment, so the engine's own work in the same run
    // (style, layout, an animation) is never charged to the script.
    static void scriptMark(QWebFrame* frame, bool begins);
    // A page of the program's own began or ended a load: while one loads,
    // and for a second after, the engine's work is its.
    static void ownPageLoading(QObject* page, bool loading);
    // The engine's shared work is charged to more than one page or frame
    // now: a stop it causes cannot be told to be that page's, and holds
    // nothing.
    static bool sharedCharge();
    // The sources all the bearers of a shared charge have: those are held.
    static QSet<QString> sharedSources();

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
    // A run of the engine's work begins, for `running` (a page whose
    // reply it delivers or whose view it paints, resizes or shows, or
    // null: the engine's timers) and `frame` (whose reply it delivers),
    // and ends (`charge` false: what it took is nobody's). What the run
    // took is borne as it ends.
    static void beginRun(const QObject* running, QWebFrame* frame = nullptr);
    static void endRun(bool charge);
    // Reads the process's memory (`inRun` false: what came since the last
    // reading is nobody's; what was given back is taken off every share).
    // In a run, what it took since is charged to the frame whose timer's
    // script runs, else to the frame whose reply is delivered, else to the
    // page the run is for, else as the engine's own work. A page that bears
    // it whole tells it to that frame, else to its frames that put elements
    // in lately, for whom a stop holds. A script run that keeps allocating
    // is stopped by the engine's watchdog past the memory bound
    // (ScriptTimeLimit), and charged here as it ends.
    static void settleMemory(bool inRun);
    static PageScriptGuard* guardOf(const QObject* page);
};
