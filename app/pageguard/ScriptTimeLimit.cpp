#include "pageguard/ScriptTimeLimit.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QWebPage>

#include <algorithm>
#include <atomic>
#include <cstring>

#include <pthread.h>
#include <time.h>

#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "log/ProcessMemory.h"
#include "pageguard/PageScriptGuard.h"
#include "platform/RunClock.h"
#include "platform/WindowWatch.h"

namespace {

bool g_installed = false;
int g_msecs = ScriptTimeLimit::DefaultMsecs;
// The memory one run may add to the process, in KiB; 0: no bound.
std::atomic<qint64> g_memoryKiB { 0 };
clockid_t g_windowClock = CLOCK_THREAD_CPUTIME_ID;
bool g_windowClockKnown = false;
pthread_t g_windowThread {};
// The events the window's thread began to handle: a run of a script lies
// inside one.
std::atomic<unsigned long long> g_windowEvents { 0 };

const char kWatchdogVariable[] = "JSC_watchdog";
// What a firing of the engine's watchdog saw, kept on its work item (read
// and written on the item's own thread only): where the run it looks at
// was at its first firing, and at its last firing.
const char kSeenProperty[] = "zeltoWatchdogSeen";
const char kFromWallProperty[] = "zeltoWatchdogFromWall";
const char kFromRunProperty[] = "zeltoWatchdogFromRun";
const char kFromKiBProperty[] = "zeltoWatchdogFromKiB";
const char kFromDeliveryProperty[] = "zeltoWatchdogFromDelivery";
const char kBornProperty[] = "zeltoWatchdogBorn";
const char kLastWallProperty[] = "zeltoWatchdogLastWall";
const char kLastRunProperty[] = "zeltoWatchdogLastRun";
const char kLastDeliveryProperty[] = "zeltoWatchdogLastDelivery";

qint64 nowMs(clockid_t clock)
{
    const qint64 nsecs = RunClock::read(clock);
    return nsecs < 0 ? -1 : nsecs / 1000000;
}

// The processor time of the window's thread, where the scripts run.
qint64 windowRunMs()
{
    const qint64 ms = g_windowClockKnown ? nowMs(g_windowClock) : -1;
    return ms >= 0 ? ms : nowMs(CLOCK_MONOTONIC);
}

// Its items are the engine's, as in holdBackFirings below.
__attribute__((no_sanitize("vptr"))) void startFrom(QObject* item, qint64 wall, qint64 run)
{
    item->setProperty(kFromWallProperty, wall);
    item->setProperty(kFromRunProperty, run);
    item->setProperty(kFromKiBProperty, g_memoryKiB.load() > 0 ? qint64(processPrivateKiB()) : qint64(0));
    item->setProperty(kFromDeliveryProperty, qulonglong(g_windowEvents.load()));
}

// The engine's watchdog is armed at each entry into a script with a short
// limit (ScriptTimeLimit::kCheckMsecs) and, past it, terminates the script
// at its next firing: a firing let through is a stop. Its timer is a Qt
// timer on a thread of the engine that repeats until its firing is
// delivered, so each firing is held back here until the run it falls in
// is past the bound, of time (the bound's wall time, half of it on the
// window's thread's processor) or of memory (the process grew by the page
// budget's memory bound since). So a run that keeps allocating is stopped
// as it passes the memory bound, not at the end of its time, and the
// memory it kept is then charged to its frame (EngineWork).
// A firing while the window's thread is idle, or between two deliveries
// where the watch marks them, is let through: no run is under way, and the
// engine takes it for a stale one (a run that begins after it has a
// deadline of its own, still to come). A coarse timer may also fire early,
// which the engine would take for stale and never arm again: no firing is
// let through before the limit has passed twice. Any firing let through
// makes the engine look at the run under way, so a firing is never let
// through for a run that is over while another runs: a firing once the
// window's thread began another event than the one it started counting in
// starts the count again.
// The engine is built without type information, so the sanitizer's check
// of the receiver's dynamic type cannot tell its objects from stray ones.
__attribute__((no_sanitize("vptr"))) bool holdBackFirings(void** data)
{
    auto* receiver = static_cast<QObject*>(data[0]);
    auto* event = static_cast<QEvent*>(data[1]);
    if (g_installed && pthread_equal(pthread_self(), g_windowThread)) {
        g_windowEvents.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    if (!event || event->type() != QEvent::Timer || !receiver)
        return false;
    if (std::strcmp(receiver->metaObject()->className(), "WTF::WorkQueue::WorkItemQt") != 0)
        return false;
    bool* handled = static_cast<bool*>(data[2]);
    const qint64 wall = nowMs(CLOCK_MONOTONIC);
    const qint64 run = windowRunMs();
    if (!receiver->property(kSeenProperty).toBool()) {
        receiver->setProperty(kSeenProperty, true);
        receiver->setProperty(kBornProperty, wall);
        startFrom(receiver, wall, run);
        receiver->setProperty(kLastWallProperty, wall);
        receiver->setProperty(kLastRunProperty, run);
        receiver->setProperty(kLastDeliveryProperty, qulonglong(g_windowEvents.load()));
        *handled = true;
        return true;
    }
    const qint64 lastWall = receiver->property(kLastWallProperty).toLongLong();
    const qint64 lastRun = receiver->property(kLastRunProperty).toLongLong();
    const qulonglong lastDelivery = receiver->property(kLastDeliveryProperty).toULongLong();
    const qulonglong delivery = g_windowEvents.load();
    receiver->setProperty(kLastWallProperty, wall);
    receiver->setProperty(kLastRunProperty, run);
    receiver->setProperty(kLastDeliveryProperty, delivery);
    const bool marked = WindowWatch::marksDeliveries();
    // Idle: the window's thread ran a tenth of the time at most since the
    // last firing (a process stopped meanwhile, whose firings come late, is
    // not idle); where the watch tells, outside any delivery, and either
    // idle so or handling its events one after the other.
    const qint64 gap = wall - lastWall;
    const bool quiet = gap <= 10 * ScriptTimeLimit::kCheckMsecs && (run - lastRun) * 10 <= gap;
    const bool idle = marked ? WindowWatch::deliveryDepth() == 0 && (quiet || delivery != lastDelivery) : quiet;
    if (idle)
        return false;
    if (receiver->property(kFromDeliveryProperty).toULongLong() != delivery) {
        startFrom(receiver, wall, run);
        *handled = true;
        return true;
    }
    // Without the watch's marks, a firing held long is let go whatever it
    // looks at.
    if (!marked && wall - receiver->property(kBornProperty).toLongLong() >= 4 * qint64(g_msecs))
        return false;
    const qint64 check = ScriptTimeLimit::kCheckMsecs;
    const bool pastTime = wall - receiver->property(kFromWallProperty).toLongLong() >= std::max(check, g_msecs - check)
                          && run - receiver->property(kFromRunProperty).toLongLong()
                                 >= std::max(qint64(0), g_msecs / 2 - check);
    const qint64 boundKiB = g_memoryKiB.load();
    const qint64 fromKiB = receiver->property(kFromKiBProperty).toLongLong();
    const bool pastMemory = boundKiB > 0 && fromKiB > 0 && processPrivateKiB() - fromKiB > boundKiB;
    if (pastTime || pastMemory)
        return false;
    *handled = true;
    return true;
}

}  // namespace

int ScriptTimeLimit::msecs()
{
    return g_msecs;
}

bool ScriptTimeLimit::installed()
{
    return g_installed;
}

void ScriptTimeLimit::install()
{
    if (g_installed)
        return;
    g_installed = true;
    const int overridden = TestingSettings::instance()->webScriptMsecs();
    g_msecs = overridden > 0 ? overridden : DefaultMsecs;
    g_memoryKiB = qint64(PageScriptGuard::limits().memoryMB) * 1024;
    g_windowThread = pthread_self();
    g_windowClockKnown = pthread_getcpuclockid(g_windowThread, &g_windowClock) == 0;
    const bool ownVariable = !qEnvironmentVariableIsSet(kWatchdogVariable);
    if (ownVariable)
        qputenv(kWatchdogVariable, QByteArray::number(std::max(1, std::min(int(kCheckMsecs), g_msecs / 2))));
    QInternal::registerCallback(QInternal::EventNotifyCallback, holdBackFirings);
    // The engine reads the limit when its first page is made; programs the
    // window starts (a browser among them) must not inherit it.
    { QWebPage first; }
    if (ownVariable)
        qunsetenv(kWatchdogVariable);
    AppLog::instance()->system()->info("Web page scripts are stopped after %1 ms", QString::number(g_msecs));
}
