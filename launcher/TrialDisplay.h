#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstdint>

struct xcb_connection_t;

// The launcher's own view of the display a program on trial shows its
// window on. On X, the launcher believes a window only when the server
// says it is mapped and viewable and belongs to the program's process; the
// program's word on its channel names the window, nothing more. Where the
// program runs on no X display (an offscreen or other platform), there is
// nothing to ask, and the program's word is all there is. Every question
// to the server is bounded (a second): a server that does not answer in
// time (stopped) has not gone, and shows no window meanwhile.
class TrialDisplay
{
public:
    // Whether the program's windows are on X: QT_QPA_PLATFORM empty or
    // naming xcb first.
    static bool onX();
    // Whether a display can be opened at all: a start that cannot open one
    // tries no folder and counts nothing against it.
    static bool reachable();
    // Whether the X server the display names now was started after `since`
    // (its socket in /tmp/.X11-unix is newer): a server restarted under a
    // program is not the one it ran on. False where that cannot be told.
    static bool startedAfter(const struct timespec& since);

    TrialDisplay();
    ~TrialDisplay();
    TrialDisplay(const TrialDisplay&) = delete;
    TrialDisplay& operator=(const TrialDisplay&) = delete;

    // Connected to the X display (onX() and it could be opened).
    bool connected() const { return m_connection != nullptr; }
    // The display went away after it was connected: the X server ended
    // (a log-out).
    bool lost() const;
    // `window` is a viewable top-level window whose _NET_WM_PID is `pid`.
    bool shows(std::uint32_t window, pid_t pid) const;

private:
    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_pidAtom = 0;
};
