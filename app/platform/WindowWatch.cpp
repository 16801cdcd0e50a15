#include "platform/WindowWatch.h"

#include "platform/CrashHandler.h"
#include "platform/OutsidePageVerdict.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

std::atomic<int> g_workDepth { 0 };
// How often work began (the depth left 0).
std::atomic<unsigned long long> g_workBegun { 0 };
// The watch of the window's thread (that thread only).
WindowWatch* g_watch = nullptr;

constexpr int kPingMsecs = 200;

} // namespace

WindowWatch::Work::Work()
{
    if (g_workDepth.fetch_add(1) == 0) {
        g_workBegun.fetch_add(1);
        if (g_watch)
            g_watch->workBegan();
    }
}

WindowWatch::Work::~Work()
{
    g_workDepth.fetch_sub(1);
}

WindowWatch::WindowWatch(Bounds bounds, std::function<void()> end, std::function<void()> answered)
    : m_bounds { bounds.freezeMsecs, std::max(bounds.endMsecs, bounds.freezeMsecs) }, m_end(std::move(end)),
      m_answered(std::move(answered))
{
    if (!m_end)
        m_end = [] { CrashHandler::endThroughCrashPath("froze"); };
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        m_pingTimer = std::make_unique<QTimer>();
        m_pingTimer->setInterval(kPingMsecs);
        QObject::connect(m_pingTimer.get(), &QTimer::timeout, [this] { pingTick(); });
    }
    g_watch = this;
    m_thread = std::thread([this] { run(); });
}

WindowWatch::~WindowWatch()
{
    if (g_watch == this)
        g_watch = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void WindowWatch::ping()
{
    m_pings.fetch_add(1);
}

bool WindowWatch::pinging() const
{
    return m_pingTimer && m_pingTimer->isActive();
}

void WindowWatch::workBegan()
{
    if (m_idle.load()) {
        // Taken so that the watch cannot miss the wake between its look at
        // the depth and its wait.
        { std::lock_guard<std::mutex> lock(m_mutex); }
        m_wake.notify_one();
    }
    if (m_pingTimer && !m_pingTimer->isActive())
        m_pingTimer->start();
}

void WindowWatch::pingTick()
{
    ping();
    // The window answers again after the watch's verdict.
    if (m_answered && takeFrozen())
        m_answered();
    const unsigned long long begun = g_workBegun.load();
    if (g_workDepth.load() == 0 && begun == m_workSeenByPing && !(m_answered && m_frozen.load()))
        m_pingTimer->stop();
    m_workSeenByPing = begun;
}

void WindowWatch::run()
{
    using namespace std::chrono;
    const milliseconds step(std::clamp(m_bounds.freezeMsecs / 20, 10, 100));
    // A step of the loop counts for no more than this, whatever the clock
    // says: after a stop (SIGSTOP, a debugger) the process did not run.
    const long long maxStepMsecs = 4 * step.count();
    long long held = 0;
    bool written = false;
    unsigned long long workSeen = 0;
    unsigned long long pingsSeen = 0;
    auto last = steady_clock::now();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (g_workDepth.load() == 0) {
            m_idle.store(true);
            m_wake.wait_for(lock, seconds(1), [this] { return m_quit || g_workDepth.load() > 0; });
            m_idle.store(false);
        } else {
            m_wake.wait_for(lock, step, [this] { return m_quit; });
        }
        if (m_quit)
            return;
        const auto now = steady_clock::now();
        const long long ran = std::min<long long>(duration_cast<milliseconds>(now - last).count(), maxStepMsecs);
        last = now;
        // Work that began anew, or a ping, says the thread answered.
        const unsigned long long work = g_workBegun.load();
        const unsigned long long pings = m_pings.load();
        const bool answered = work != workSeen || pings != pingsSeen;
        workSeen = work;
        pingsSeen = pings;
        if (answered || g_workDepth.load() == 0 || !OutsidePageVerdict::hasSources()) {
            held = 0;
            written = false;
            continue;
        }
        held += ran;
        if (held < m_bounds.freezeMsecs)
            continue;
        if (!written && OutsidePageVerdict::write("froze")) {
            written = true;
            m_frozen.store(true);
        }
        if (held >= m_bounds.endMsecs) {
            lock.unlock();
            m_end();
            return;
        }
    }
}
