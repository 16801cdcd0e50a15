#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <time.h>

// Watches the window's thread from a thread of its own. The window's thread
// marks where each event delivery begins and ends (Delivery, from the
// application's notify) and each turn of its event loop (its dispatcher's
// aboutToBlock and awake); the watch reads the marks on its own clock and
// never wakes the window. What it counts is the processor time the window's
// thread spends in deliveries with no turn of its loop between them: work
// back to back (replies that arrive together) adds up, a wait (an idle
// loop, a modal dialog's, a stopped or throttled process) counts nothing.
//
// Past holdMsecs the verdict (OutsidePageVerdict, "froze") is written for
// the next start, and past freezeMsecs written again and told to the
// window, when the engine works for pages from outside (marked by Work);
// past endMsecs the user is not left with a dead window, whoever's work it
// is: `end` is called, by default the crash handler's path to the crash
// dialog, whose verdict names no source when the work was the program's
// own.
class WindowWatch
{
public:
    struct Bounds {
        int freezeMsecs = 5000;
        int endMsecs = 20000;
        // Past this (at most freezeMsecs) the verdict is written for the
        // next start alone: a freeze shorter than the first bound costs
        // one start too, and this run goes on as it was.
        int holdMsecs = 2000;
    };
    // The engine works for pages from outside while one of these lives
    // (window's thread only).
    struct Work {
        Work();
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;
    };
    // One event delivery on the window's thread (other threads mark nothing).
    struct Delivery {
        Delivery();
        ~Delivery();
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;
        bool marked;
    };
    // The window's event loop took a turn: its events had their chance.
    // Called by the dispatcher's signals once the watch is made with an
    // application; by hand elsewhere.
    static void turned();

    // Read on any thread. True while a watch marks the window's thread's
    // deliveries and one was marked since the watch began (an application
    // without the marking notify gives none); then how deep the window's
    // thread is in deliveries now.
    static bool marksDeliveries();
    static int deliveryDepth();

    // Made on the window's thread, whose processor time it counts.
    // `answered` runs on the window's thread when it answers again after a
    // verdict of the watch (once a verdict; with an application only).
    explicit WindowWatch(Bounds bounds, std::function<void()> end = {}, std::function<void()> answered = {});
    ~WindowWatch();

    // True once after each verdict the watch wrote (window's thread).
    bool takeFrozen() { return m_frozen.exchange(false); }

private:
    void run();
    long long threadNsecs() const;

    const Bounds m_bounds;
    std::function<void()> m_end;
    std::function<void()> m_answered;
    clockid_t m_clock;
    std::atomic<bool> m_frozen { false };
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread;
};
