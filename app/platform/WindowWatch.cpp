/*
 * Adds up the processor time the window's thread spends in event deliveries between two turns of
 * its loop, and acts as the sum passes three bounds. Work, Delivery and turned() only change
 * atomic counters; run(), on the watch's own thread, compares them with what it saw at its last
 * look. The constructor sets the marks up before that thread starts, and the destructor joins it
 * before taking them down. The counters are one set for the process, so the code counts on one
 * watch at a time.
 */
#include "platform/WindowWatch.h"

#include "platform/CrashHandler.h"
#include "platform/OutsidePageVerdict.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <memory>

#include <pthread.h>

namespace {

std::atomic<int> g_workDepth { 0 };
// The window's thread: deliveries it is inside, deliveries begun, turns of
// its loop.
std::atomic<int> g_deliveryDepth { 0 };
std::atomic<unsigned long long> g_deliveries { 0 };
std::atomic<unsigned long long> g_turns { 0 };
thread_local bool t_windowThread = false;
std::atomic<bool> g_marking { false };
// Deliveries begun before the watch: the application marks them only where
// its notify does (a plain QApplication marks none).
std::atomic<unsigned long long> g_deliveriesBefore { 0 };

// A thread that ran less than this in a step of the watch was idle.
constexpr long long kIdleNsecs = 1000000;
constexpr int kIdleStepMsecs = 500;

// The answer of the window after a verdict, while the watch lives.
struct Answer {
    std::function<void()> answered;
};

} // namespace

WindowWatch::Work::Work()
{
    g_workDepth.fetch_add(1, std::memory_order_relaxed);
}

WindowWatch::Work::~Work()
{
    g_workDepth.fetch_sub(1, std::memory_order_relaxed);
}

// Keeps in `marked` whether it was counted: the watch may begin or end inside a delivery, and the
// destructor must take back just what was added here.
WindowWatch::Delivery::Delivery()
    : marked(t_windowThread)
{
    if (!marked)
        return;
    g_deliveryDepth.fetch_add(1, std::memory_order_relaxed);
    g_deliveries.fetch_add(1, std::memory_order_relaxed);
}

WindowWatch::Delivery::~Delivery()
{
    if (marked)
        g_deliveryDepth.fetch_sub(1, std::memory_order_relaxed);
}

void WindowWatch::turned()
{
    g_turns.fetch_add(1, std::memory_order_relaxed);
}

bool WindowWatch::marksDeliveries()
{
    // The acquire pairs with the release store in the constructor, so whoever sees g_marking set
    // also sees the g_deliveriesBefore stored ahead of it.
    return g_marking.load(std::memory_order_acquire) && g_deliveries.load() != g_deliveriesBefore.load();
}

int WindowWatch::deliveryDepth()
{
    return g_deliveryDepth.load(std::memory_order_relaxed);
}

namespace {
std::shared_ptr<Answer> g_answer;
QMetaObject::Connection g_aboutToBlock;
QMetaObject::Connection g_awake;
} // namespace

// The bounds are put in order here, so run() need not check them. A hold bound at or above the
// freeze bound is cut to it, which leaves the early note no range to happen in.
WindowWatch::WindowWatch(Bounds bounds, std::function<void()> end, std::function<void()> answered)
    : m_bounds { bounds.freezeMsecs, std::max(bounds.endMsecs, bounds.freezeMsecs),
                 std::clamp(bounds.holdMsecs, 1, std::max(1, bounds.freezeMsecs)) },
      m_end(std::move(end)),
      m_answered(std::move(answered))
{
    // The work depth is read when the end comes, not now, so the verdict goes by what the thread
    // is doing then.
    if (!m_end)
        m_end = [] { CrashHandler::endThroughCrashPath(g_workDepth.load() > 0 ? "froze" : nullptr); };
    if (pthread_getcpuclockid(pthread_self(), &m_clock) != 0)
        m_clock = CLOCK_THREAD_CPUTIME_ID;
    t_windowThread = true;
    g_deliveriesBefore.store(g_deliveries.load());
    g_marking.store(true, std::memory_order_release);
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            g_aboutToBlock = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] { turned(); });
            g_awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [] { turned(); });
        }
        if (m_answered)
            g_answer = std::make_shared<Answer>(Answer { m_answered });
    }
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
    QObject::disconnect(g_aboutToBlock);
    QObject::disconnect(g_awake);
    // Posted answers hold a weak pointer to this, so one still queued finds nothing and does not
    // touch the destroyed watch. The join above means run() no longer reads it.
    g_answer.reset();
    g_marking.store(false, std::memory_order_release);
    t_windowThread = false;
}

long long WindowWatch::threadNsecs() const
{
    timespec now {};
    if (clock_gettime(m_clock, &now) != 0)
        return 0;
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

void WindowWatch::run()
{
    using namespace std::chrono;
    // A twentieth of the freeze bound, kept within 10 to 100 ms: 5000 gives 250, cut to 100; 1000
    // gives 50.
    const int stepMsecs = std::clamp(m_bounds.freezeMsecs / 20, 10, 100);
    long long held = 0;
    bool noted = false;
    bool written = false;
    bool idle = true;
    unsigned long long turnsSeen = g_turns.load();
    unsigned long long deliveriesSeen = g_deliveries.load();
    long long ranBefore = threadNsecs();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // The longer idle step loses no time: what counts is the difference of two processor clock
        // readings, however far apart.
        m_wake.wait_for(lock, milliseconds(idle ? kIdleStepMsecs : stepMsecs), [this] { return m_quit; });
        if (m_quit)
            return;
        const long long ranNow = threadNsecs();
        const long long ran = ranNow - ranBefore;
        ranBefore = ranNow;
        const unsigned long long turns = g_turns.load();
        // Short deliveries may begin and end between two looks and leave the depth at 0; the count
        // still shows them.
        const unsigned long long deliveries = g_deliveries.load();
        // Only time in deliveries counts: a thread outside them (the
        // program's start, a test's own code) holds no event of the window.
        const bool delivering = g_deliveryDepth.load() > 0 || deliveries != deliveriesSeen;
        deliveriesSeen = deliveries;
        idle = ran < kIdleNsecs;
        if (turns != turnsSeen || !delivering) {
            if (noted || written)
                OutsidePageVerdict::freezeEnded();
            turnsSeen = turns;
            held = 0;
            noted = false;
            written = false;
            continue;
        }
        // With the default bounds, a thread busy in deliveries without a turn is noted at about 2
        // s of processor time, written at 5 s and ended at 20 s. A step that jumps past the freeze
        // bound skips the note.
        held += ran;
        // For the next start only: this run is not told.
        if (!noted && held >= m_bounds.holdMsecs * 1000000LL && held < m_bounds.freezeMsecs * 1000000LL) {
            noted = true;
            if (g_workDepth.load() > 0)
                OutsidePageVerdict::write("froze");
        }
        if (!written && held >= m_bounds.freezeMsecs * 1000000LL) {
            written = true;
            if (g_workDepth.load() > 0 && OutsidePageVerdict::write("froze")) {
                // Set before the call is posted, so that takeFrozen() finds it there; its exchange
                // lets just one taker have it.
                m_frozen.store(true);
                // Told as the window answers again, on its thread.
                if (const std::shared_ptr<Answer> answer = g_answer) {
                    std::weak_ptr<Answer> weak = answer;
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [weak, this] {
                            if (const std::shared_ptr<Answer> told = weak.lock()) {
                                if (takeFrozen())
                                    told->answered();
                            }
                        },
                        Qt::QueuedConnection);
                }
            }
        }
        if (held >= m_bounds.endMsecs * 1000000LL) {
            // Unlocked first, so that m_mutex is not held for as long as m_end runs; the
            // destructor needs it.
            lock.unlock();
            m_end();
            return;
        }
    }
}
