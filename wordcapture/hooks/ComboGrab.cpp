/*
 * Requests one passive button grab covering every mix of lock modifiers and remembers those mixes,
 * so that release can undo exactly what take asked for.
 */
#include "ComboGrab.h"

#include "ComboKeys.h"

ComboGrab::State ComboGrab::take(Display* d, int button, const ComboKeys& keys)
{
    release(d);
    if (keys.modifier() == 0)
        return m_state;
    const std::vector<unsigned int>& locks = keys.locks();
    // Each bit of `set` picks one lock: two locks give four sets, namely none, the first, the
    // second and both.
    for (unsigned int set = 0; set < (1u << locks.size()); ++set) {
        XIGrabModifiers m = {static_cast<int>(keys.modifier()), 0};
        for (size_t i = 0; i < locks.size(); ++i) {
            if (set & (1u << i))
                m.modifiers |= static_cast<int>(locks[i]);
        }
        m_sets.push_back(m);
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_ButtonPress);
    XISetMask(bits, XI_ButtonRelease);
    XIEventMask mask = {XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    // XIGrabButton writes the sets that failed over its list: a copy.
    std::vector<XIGrabModifiers> sets = m_sets;
    // Read before the request goes out, while the next serial is still the grab's own.
    m_serial = NextRequest(d);
    const int failed = XIGrabButton(d, XIAllMasterDevices, button, DefaultRootWindow(d), None, XIGrabModeAsync,
                                    XIGrabModeAsync, False, &mask, static_cast<int>(sets.size()), sets.data());
    m_button = button;
    m_state = failed == 0 ? Taken : Refused;
    return m_state;
}

void ComboGrab::release(Display* d)
{
    m_state = Off;
    // The list is kept after a refusal too, because the sets that did not fail are still grabbed.
    if (m_sets.empty())
        return;
    XIUngrabButton(d, XIAllMasterDevices, m_button, DefaultRootWindow(d), static_cast<int>(m_sets.size()),
                   m_sets.data());
    m_sets.clear();
    XFlush(d);
}
