#pragma once

#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// Pings a window of another process the way a window manager does
// (_NET_WM_PING, every 200 ms) from a thread and an X connection of its own,
// and keeps the longest wait for an answer: how long the window's thread
// went without handling its events. The window's program answers from its
// event loop, so a script that holds that thread holds the answer. Time the
// window's thread stood ready for a busy processor is left out. Needs
// the root window's redirect, so no window manager may run on the display.
class WindowPings
{
public:
    WindowPings(const QString& display, unsigned long window);
    ~WindowPings();
    WindowPings(const WindowPings&) = delete;
    WindowPings& operator=(const WindowPings&) = delete;

    // False when the display could not be opened or watched.
    bool isValid() const { return m_valid; }
    int answered() const { return m_answered.load(); }
    // The longest wait so far, a ping still waiting included.
    qint64 longestWaitMs() const;
    // The answered waits longer than `ms`, in the order they came.
    std::vector<qint64> waitsLongerThan(qint64 ms) const;

private:
    void run();

    void* m_display = nullptr;
    unsigned long m_window;
    bool m_valid = false;
    std::atomic<bool> m_quit { false };
    std::atomic<int> m_answered { 0 };
    std::atomic<qint64> m_longestMs { 0 };
    std::atomic<qint64> m_sentAtMs { -1 };
    mutable std::mutex m_mutex;
    std::vector<qint64> m_waits;
    std::thread m_thread;
};
