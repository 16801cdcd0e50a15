#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <unistd.h>

// Whether some client holds a passive grab of `button` on the root window
// with one of the combinations' modifiers alone. Asked under a server grab:
// the probe's own grab, taken where nobody held one and dropped at once,
// can never meet the capture library's.
inline bool comboGrabHeld(Display* d, int button)
{
    XGrabServer(d);
    bool held = false;
    for (unsigned int modifier : {ControlMask, ShiftMask, Mod1Mask, Mod4Mask}) {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_ButtonPress);
        XIEventMask mask = {XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
        XIGrabModifiers set = {static_cast<int>(modifier), 0};
        if (XIGrabButton(d, XIAllMasterDevices, button, DefaultRootWindow(d), None, XIGrabModeAsync,
                         XIGrabModeAsync, False, &mask, 1, &set)
            != 0) {
            held = true;
        } else {
            set = {static_cast<int>(modifier), 0};
            XIUngrabButton(d, XIAllMasterDevices, button, DefaultRootWindow(d), 1, &set);
        }
    }
    XUngrabServer(d);
    XSync(d, False);
    return held;
}

// Waits until a grab of the button is held (or none is) on `displayName`
// (null: $DISPLAY); false after 10 s. A click made before the capture
// library has seen its key is never taken, so a test holds the key, waits
// for this, then clicks, as a hand does.
inline bool grabComes(int button, bool held, const char* displayName = nullptr)
{
    Display* d = XOpenDisplay(displayName);
    int major = 2, minor = 2;
    if (!d || XIQueryVersion(d, &major, &minor) != Success) {
        if (d)
            XCloseDisplay(d);
        return false;
    }
    bool came = false;
    for (int i = 0; i < 2000 && !(came = comboGrabHeld(d, button) == held); ++i)
        usleep(5000);
    XCloseDisplay(d);
    return came;
}
