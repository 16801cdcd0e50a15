#pragma once

#include "ComboGrab.h"
#include "ComboKeys.h"

#include <X11/Xlib.h>

#include <bitset>
#include <cstdint>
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
//   is given back to the program under it once the button is up;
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
    // (x = 1) or taken again (x = 0).
    using Report = std::function<void(int kind, int x, int y)>;

    ComboWatcher(Display* d, int xiOpcode, Report report);

    // Selects the events it needs; false when XKB is missing.
    bool start();
    // A new combination: its keys, read from the map of the moment, and its button.
    void setCombination(const std::vector<KeySym>& syms, int button);
    // One event, in order.
    void handle(XEvent& ev);
    // Nothing is queued: a click still waiting for its grab's event went elsewhere.
    void idle();
    void stop();

private:
    bool keyHeld() const;
    // Reads the map; takes the grab anew when it changed (or when forced).
    void readMap(bool force);
    void followKeys();
    void noteGrab(ComboGrab::State state);
    void onRawButton(const XEvent& ev, int button);
    void captureObserved();
    // Replays a taken click that was no capture (XTest), at its place.
    void giveBack();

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
    // A taken click that is no capture, given back when its button is up.
    struct TakenClick
    {
        bool pending = false;
        int button = 0;
        int x = 0;
        int y = 0;
    } m_takenClick;
};
