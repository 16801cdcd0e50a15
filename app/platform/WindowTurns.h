#pragma once

#include <functional>

class QObject;

// After a long piece of work on the window's thread (a page's script), the
// window's own events come first: for the next two turns of the event loop,
// work that can wait (the engine's next timer, what the next answer brings
// to a page) is put off, so that two long runs never follow each other with
// the window unanswered between them.
//
// Nothing in Qt's glib dispatcher puts the window's events first: in one
// turn it hands out timers and posted events before the window system's,
// and every event posted before a pass of posted events is delivered in it.
class WindowTurns
{
public:
    // A long run just ended: the window's events take the next turns.
    static void owe();
    // The window's events still wait for their turn.
    static bool owed();

    // Puts `call` off, behind the calls put off before it, while the
    // window's events wait or calls wait before it (true); else does
    // nothing (false) and the caller goes on. The calls put off run in
    // order, one after the other until one owes the window its turns again;
    // one whose `context` is gone is dropped. While one waits in an event
    // loop of its own and no turn is owed, those behind it run in that loop.
    static bool putOff(QObject* context, std::function<void()> call);

    // Runs a call put off for `context` as a delivery to it would run (the
    // page guard charges it to the page the context brings answers to).
    using Runner = std::function<void(QObject* context, const std::function<void()>& call)>;
    static void setRunner(Runner runner);
};
