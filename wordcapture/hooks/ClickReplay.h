#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <vector>

struct TakenClick;

// Gives taken clicks back through XTest, one step at a time on the
// listener's thread, which keeps reading events in between: the pointer
// goes to a click's place, its press comes as long after the press before
// as the user made it, its release with it in the same write (the server
// never holds a press of ours, so none is left down when this process
// ends, killed too); after the last, the pointer goes back. Before each
// click, and at each event meanwhile, it checks that nothing else happened:
// the user's own key, button or move (its own events aside) stops it, the
// clicks not yet given are dropped, and the pointer stays where the user
// has it.
class ClickReplay
{
public:
    using Clock = std::chrono::steady_clock;
    // Why a click cannot be given back now (a ClickDropReason), 0 if it can.
    using Check = std::function<int(const TakenClick& click)>;
    using Drop = std::function<void(int reason)>;

    ClickReplay(Display* d, Check check, Drop drop);
    ~ClickReplay();

    bool active() const { return m_phase != Idle; }
    // Starts giving back these clicks, all up, in order; every event the
    // server sent so far has been read.
    void start(const std::vector<TakenClick>& clicks);
    // The window of a click moved or went away.
    void onWindowChanged(Window window, int why);
    // Input seen meanwhile. A raw press is the replay's own while one is
    // owed (true), and so is a raw move.
    bool onRawPress();
    void onRawMotion();
    void onInput();
    // The next step, when every event so far has been read.
    void step();
    // Milliseconds until the next step is due; -1 when none is.
    int waitMsecs() const;
    // Ends at once; no press of its own is down.
    void stop();

private:
    enum Phase { Idle, Press };

    const TakenClick& current() const;
    // Why the click cannot be given now, with the pointer as queried.
    int why(const TakenClick& click, bool known, unsigned int mask);
    // Starts the next click that can be given back, or ends.
    void beginNext();
    void dropRest(size_t from, int reason);
    void finish();
    bool queryPointer(int& x, int& y, unsigned int& mask);

    Display* m_display;
    Check m_check;
    Drop m_drop;
    std::vector<TakenClick> m_clicks;
    size_t m_next = 0;
    Phase m_phase = Idle;
    Clock::time_point m_due;
    // Where the pointer was before, and where the replay has put it.
    int m_homeX = 0, m_homeY = 0;
    int m_atX = 0, m_atY = 0;
    bool m_homeKnown = false;
    // The server time the last click given was pressed, and when it was given.
    Time m_lastPressed = 0;
    Clock::time_point m_lastGiven;
    bool m_given = false;
    int m_ownPresses = 0;
    int m_ownMotions = 0;
    bool m_input = false;
};
