#pragma once

#include <X11/Xlib.h>

// A click the grab took that is no capture, kept to be given back.
struct TakenClick
{
    unsigned long order = 0;   // of its raw press among the events
    int button = 0;
    int x = 0;
    int y = 0;
    Window window = None;      // the top-level it was made on
    unsigned int mods = 0;     // the modifiers held at the press
    Time pressed = 0;
    bool up = false;
    int spoiled = 0;           // why it cannot be given back (ClickDropReason)
};
