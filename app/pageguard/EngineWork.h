#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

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
    static void chargeReply(const QObject* page, qint64 usecs);
    static bool ownPageWorks();
    // A page under a guard (`page` is a QWebPage, or null).
    static bool guarded(const QObject* page);
    // A view that shows a page under a guard.
    static bool shownGuarded(const QObject* view);
    // A page's scripts may end another page while the list is walked.
    static std::vector<QPointer<PageScriptGuard>> current();
    static void checkDocuments();
    static void charge(qint64 usecs);
    // A run of the engine's work begins, for `running` (a page whose
    // reply it delivers or whose view it paints, resizes or shows, or
    // null: the engine's timers) and `frame` (whose reply it delivers),
    // and ends (`charge` false: what it took is nobody's).
    static void beginRun(const QObject* running, QWebFrame* frame = nullptr);
    static void endRun(bool charge);
    // Reads the process's memory (`inRun` false: what came since the last
    // reading is nobody's; what was given back is taken off every share).
    // In a run, what it took since is charged to the frame whose timer's
    // script runs, else to the frame whose reply is delivered, else to the
    // page the run is for, else as the engine's own work. A script run that
    // keeps allocating is stopped by the engine's watchdog past the memory
    // bound (ScriptTimeLimit), and charged here as it ends.
    static void settleMemory(bool inRun);
    static PageScriptGuard* guardOf(const QObject* page);
};
