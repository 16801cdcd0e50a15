#include "platform/WindowWatch.h"

#include "platform/CrashHandler.h"
#include "platform/OutsidePageVerdict.h"

#include <algorithm>
#include <chrono>

namespace {

std::atomic<int> g_workDepth { 0 };
std::atomic<long long> g_workSince { 0 };

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

WindowWatch::Work::Work()
{
    if (g_workDepth.fetch_add(1) == 0)
        g_workSince.store(nowMs());
}

WindowWatch::Work::~Work()
{
    g_workDepth.fetch_sub(1);
}

WindowWatch::WindowWatch(Bounds bounds, std::function<void()> end)
    : m_bounds { bounds.freezeMsecs, std::max(bounds.endMsecs, bounds.freezeMsecs) }, m_end(std::move(end)),
      m_alive(nowMs())
{
    if (!m_end)
        m_end = [] { CrashHandler::endThroughCrashPath("froze"); };
    m_thread = std::thread([this] { run(); });
}

WindowWatch::~WindowWatch()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void WindowWatch::ping()
{
    m_alive.store(nowMs());
}

void WindowWatch::run()
{
    const auto step = std::chrono::milliseconds(std::clamp(m_bounds.freezeMsecs / 20, 10, 100));
    bool written = false;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_wake.wait_for(lock, step, [this] { return m_quit; })) {
        if (g_workDepth.load() == 0 || !OutsidePageVerdict::hasSources()) {
            written = false;
            continue;
        }
        const long long held = nowMs() - std::max(g_workSince.load(), m_alive.load());
        if (held < m_bounds.freezeMsecs) {
            written = false;
            continue;
        }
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
