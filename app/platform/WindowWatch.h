#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QTimer;

// Watches the window's thread from a thread of its own while the web engine
// works on it for pages from outside (marked by Work). While work is
// marked, the window's thread pings the watch from its event loop (a modal
// dialog's loop too), so that only work that holds the thread counts, not
// a wait; with no work marked, neither thread wakes more than once a
// second. Work that holds the thread past freezeMsecs has the verdict
// written at once (OutsidePageVerdict, "froze"); past endMsecs the user is
// not left with a dead window: `end` is called, by default the crash
// handler's path to the crash dialog. Only time the process runs counts: a
// process stopped (SIGSTOP, a debugger) holds no window. Nothing is done
// while no source from outside is at work.
class WindowWatch
{
public:
    struct Bounds {
        int freezeMsecs = 5000;
        int endMsecs = 20000;
    };
    // The engine works for pages from outside while one of these lives
    // (window's thread only).
    struct Work {
        Work();
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;
    };

    // `answered` runs on the window's thread when it answers again after a
    // verdict of the watch (once a verdict). Made on the window's thread,
    // with an application there, the watch pings by itself while work is
    // marked.
    explicit WindowWatch(Bounds bounds, std::function<void()> end = {}, std::function<void()> answered = {});
    ~WindowWatch();

    // From the window's thread, often (a few times a second) while work is marked.
    void ping();
    // True once after each verdict the watch wrote (window's thread).
    bool takeFrozen() { return m_frozen.exchange(false); }
    // True while the watch's own pings run (window's thread).
    bool pinging() const;

private:
    void run();
    void workBegan();
    void pingTick();

    const Bounds m_bounds;
    std::function<void()> m_end;
    std::function<void()> m_answered;
    std::atomic<unsigned long long> m_pings { 0 };
    std::atomic<bool> m_frozen { false };
    std::atomic<bool> m_idle { false };
    std::unique_ptr<QTimer> m_pingTimer;
    unsigned long long m_workSeenByPing = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread;
};
