#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Watches the window's thread from a thread of its own while the web engine
// works on it for pages from outside (marked by Work). The window's thread
// pings the watch from its event loop (a modal dialog's loop too), so that
// only work that holds the thread counts, not a wait. Work that holds it
// past freezeMsecs has the verdict written at once (OutsidePageVerdict,
// "froze"), and `frozen` is told from the watch's thread; past endMsecs the
// user is not left with a dead window: `end` is called, by default the
// crash handler's path to the crash dialog. Nothing is done while no source
// from outside is at work.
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

    explicit WindowWatch(Bounds bounds, std::function<void()> end = {});
    ~WindowWatch();

    // From the window's thread, often (a few times a second).
    void ping();
    // True once after each verdict the watch wrote (window's thread).
    bool takeFrozen() { return m_frozen.exchange(false); }

private:
    void run();

    const Bounds m_bounds;
    std::function<void()> m_end;
    std::atomic<long long> m_alive;
    std::atomic<bool> m_frozen { false };
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread;
};
