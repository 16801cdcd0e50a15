#pragma once

#include <QPointer>
#include <QtGlobal>

#include <functional>
#include <vector>

class PageScriptGuard;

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

private:
    static bool delivering;
    static qint64 lastMemoryCheck;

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
};
