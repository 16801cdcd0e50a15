#pragma once

#include "ClickReplay.h"
#include "ComboGrab.h"
#include "ComboKeys.h"
#include "TakenClick.h"

#include <X11/Xlib.h>

#include <bitset>
#include <functional>
#include <vector>

// Decides, event by event in the order the X server sent them, which clicks
// are the combination, on the listener's own connection:
// - each key's state is its own (left and right Ctrl apart), from raw key
//   events;
// - while one of the combination's keys is held, the combination's button
//   is grabbed (asynchronously, see ComboGrab); a click the grab takes is
//   captured at the press event's own position, when one of the
//   combination's keys is held at that event; otherwise (the key went up,
//   or only its left/right twin is held, while this program could not yet
//   give the grab back: it was busy or stopped) the click is no capture and
//   is given back once the button is up and no event is queued, only as it
//   was made (see replayTaken), else dropped;
// - another button pressed while the grab is active (the combination's
//   button down) comes to the grab too: it is given back the same way once
//   every button the grab took is up;
// - a click the grab could not take although it was there (another program
//   holds the pointer, or holds the same grab) is captured when the
//   keyboard's modifier state at the press (XKB state events, in order) is
//   the combination's; the program it went to keeps it;
// - a change of the keyboard map (XKB, core mapping, devices) is read again
//   and the grab follows it.
class ComboWatcher
{
public:
    // kind 0: capture at (x, y); kind 3: the click is only observed
    // (x = 1) or taken again (x = 0); kind 4: a click dropped (x: why).
    using Report = std::function<void(int kind, int x, int y)>;

    ComboWatcher(Display* d, int xiOpcode, Report report);

    // Selects the events it needs; false when XKB is missing.
    bool start();
    // A new combination: its keys, read from the map of the moment, and its button.
    void setCombination(const std::vector<KeySym>& syms, int button);
    // One event, in order.
    void handle(XEvent& ev);
    // Nothing is queued: a click still waiting for its grab's event went
    // elsewhere; clicks to give back go on.
    void idle();
    // Milliseconds until idle() has more to do without an event; -1: never.
    int waitMsecs() const { return m_replay.waitMsecs(); }
    void stop();

private:
    bool keyHeld() const;
    // Reads the map; takes the grab anew when it changed (or when forced).
    void readMap(bool force);
    void followKeys();
    void noteGrab(ComboGrab::State state);
    void onRawButton(const XEvent& ev, int button);
    void captureObserved();
    // A change of a top-level window (moved, restacked, closed).
    void onTopLevelChanged(Window window, int why);
    // Starts giving back the taken clicks that are up, in order (see
    // ClickReplay): each one only to the window it was made on, at its
    // place, with the modifiers of the click, no button down and no other
    // click after it, spaced as they were made; any other is dropped and
    // said so.
    void replayTaken();
    // Why a click cannot be given back, as far as this object knows.
    int whyNotGiven(const TakenClick& click) const;
    void dropClick(int reason);
    void selectRoot();
    // Raw moves are read only while clicks are given back.
    void watchMotion(bool on);

    Display* m_display;
    int m_xiOpcode;
    int m_xkbEvent = 0;
    Report m_report;
    std::vector<KeySym> m_syms;
    int m_button = 1;
    ComboKeys m_keys;
    ComboGrab m_grab;
    std::bitset<256> m_held;
    unsigned int m_mods = 0;          // the keyboard's modifier state, as the events tell it
    bool m_observing = false;
    bool m_awaitingGrab = false;      // a combination click whose grab event has not come yet
    bool m_canReplay = false;         // XTest is there
    // Taken clicks that are no capture, in order, and the raw presses not
    // (yet) matched to a taken or captured click: other clicks.
    std::vector<TakenClick> m_taken;
    struct RawPress
    {
        unsigned long order;
        Time time;
        int button;
    };
    std::vector<RawPress> m_rawPresses;
    unsigned long m_order = 0;
    std::bitset<256> m_grabDown;      // the buttons the active grab has taken, still down
    bool m_watchingMotion = false;
    ClickReplay m_replay;
};
