#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <vector>

class ComboKeys;

// The passive grab of the combination's button on the root window, with the
// keys' modifier and every set of lock modifiers (a grab matches the
// modifier state exactly). It is asynchronous, so that the pointer never
// waits for this program: it is taken only while one of the combination's
// own keys is held (its left/right twin takes nothing) and released when
// the last goes up.
class ComboGrab
{
public:
    enum State { Off, Taken, Refused };

    // Takes the grab (Refused when another client holds any of its sets:
    // those clicks can then only be observed). Releases an earlier one first.
    State take(Display* d, int button, const ComboKeys& keys);
    void release(Display* d);

    State state() const { return m_state; }
    // The serial of the request that took (or tried) the grab: events
    // generated before it carry a smaller serial.
    unsigned long takenSerial() const { return m_serial; }

private:
    State m_state = Off;
    int m_button = 0;
    unsigned long m_serial = 0;
    std::vector<XIGrabModifiers> m_sets;
};
