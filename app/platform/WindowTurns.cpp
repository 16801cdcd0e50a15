#include "WindowTurns.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <deque>
#include <utility>

namespace {

// All of it is read and set on the window's thread only.
// Turns of the event loop the window's events are still owed.
int g_turnsOwed = 0;

struct PutOff {
    QPointer<QObject> context;
    std::function<void()> call;
};
std::deque<PutOff>& waiting()
{
    static std::deque<PutOff> calls;
    return calls;
}

// The object whose put-off call runs now: that call, come back to its
// entry, goes on.
QObject* g_released = nullptr;

WindowTurns::Runner& runner()
{
    static WindowTurns::Runner run;
    return run;
}

bool windowThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void release();

// A call that waits in an event loop of its own (a dialog, a wait for an
// answer) lets those behind it go on in that loop while no turn is owed.
void releaseFromNestedLoop()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (g_turnsOwed == 0 && g_released)
                release();
        },
        Qt::QueuedConnection);
}

// The calls put off run from here, in order, until one works long.
void release()
{
    while (!waiting().empty() && g_turnsOwed == 0) {
        PutOff next = std::move(waiting().front());
        waiting().pop_front();
        if (!next.context)
            continue;
        if (!waiting().empty())
            releaseFromNestedLoop();
        QObject* const previous = g_released;
        g_released = next.context;
        if (runner())
            runner()(next.context, next.call);
        else
            next.call();
        g_released = previous;
    }
}

// A posted call is handed out in the next pass of posted events, which
// comes after the window system's events of this turn: the first call in
// the next turn, the second in the one after it.
void takeTurn()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (--g_turnsOwed > 0)
                takeTurn();
            else
                release();
        },
        Qt::QueuedConnection);
}

} // namespace

void WindowTurns::owe()
{
    if (g_turnsOwed > 0 || !windowThread())
        return;
    g_turnsOwed = 2;
    takeTurn();
}

bool WindowTurns::owed()
{
    return g_turnsOwed > 0 && windowThread();
}

bool WindowTurns::putOff(QObject* context, std::function<void()> call)
{
    if (!context || context == g_released || !windowThread() || (g_turnsOwed == 0 && waiting().empty()))
        return false;
    waiting().push_back({ context, std::move(call) });
    return true;
}

void WindowTurns::setRunner(Runner run)
{
    runner() = std::move(run);
}
