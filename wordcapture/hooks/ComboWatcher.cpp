#include "ComboWatcher.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <cmath>
#include <cstdio>

ComboWatcher::ComboWatcher(Display* d, int xiOpcode, Report report)
    : m_display(d), m_xiOpcode(xiOpcode), m_report(std::move(report))
{
}

bool ComboWatcher::start()
{
    Display* d = m_display;
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(d, &opcode, &m_xkbEvent, &error, &major, &minor))
        return false;
    int testEvent = 0, testError = 0, testMajor = 0, testMinor = 0;
    m_canReplay = XTestQueryExtension(d, &testEvent, &testError, &testMajor, &testMinor);
    XkbSelectEvents(d, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    XkbSelectEventDetails(d, XkbUseCoreKbd, XkbStateNotify, XkbModifierStateMask, XkbModifierStateMask);
    XkbStateRec state;
    if (XkbGetState(d, XkbUseCoreKbd, &state) == Success)
        m_mods = state.mods;

    // Keys held before we started count as held.
    char keymap[32] = {};
    XQueryKeymap(d, keymap);
    for (int code = 0; code < 256; ++code)
        m_held[code] = (keymap[code / 8] >> (code % 8)) & 1;

    unsigned char master[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(master, XI_RawKeyPress);
    XISetMask(master, XI_RawKeyRelease);
    XISetMask(master, XI_RawButtonPress);
    XISetMask(master, XI_DeviceChanged);
    unsigned char all[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(all, XI_HierarchyChanged);
    // Master devices only: all devices would report each event twice.
    XIEventMask masks[2] = {{XIAllMasterDevices, static_cast<int>(sizeof master), master},
                            {XIAllDevices, static_cast<int>(sizeof all), all}};
    XISelectEvents(d, DefaultRootWindow(d), masks, 2);
    XFlush(d);
    return true;
}

void ComboWatcher::setCombination(const std::vector<KeySym>& syms, int button)
{
    m_syms = syms;
    m_button = button;
    m_grab.release(m_display);
    readMap(true);
}

bool ComboWatcher::keyHeld() const
{
    for (KeyCode code : m_keys.keys()) {
        if (m_held[code])
            return true;
    }
    return false;
}

void ComboWatcher::readMap(bool force)
{
    ComboKeys keys;
    keys.read(m_display, m_syms);
    if (keys == m_keys && !force)
        return;
    m_keys = keys;
    m_grab.release(m_display);
    if (m_keys.modifier() == 0) {
        std::fprintf(stderr, "OrvantisHooks: the capture key is no modifier; its click is only observed\n");
        noteGrab(ComboGrab::Refused);
        return;
    }
    // Taken once at once, so that a grab held by another program shows now.
    noteGrab(m_grab.take(m_display, m_button, m_keys));
    followKeys();
}

void ComboWatcher::followKeys()
{
    if (m_keys.modifier() == 0)
        return;
    const bool held = keyHeld();
    if (held && m_grab.state() == ComboGrab::Off)
        noteGrab(m_grab.take(m_display, m_button, m_keys));
    else if (!held && m_grab.state() != ComboGrab::Off)
        m_grab.release(m_display);
}

void ComboWatcher::noteGrab(ComboGrab::State state)
{
    const bool observing = state == ComboGrab::Refused;
    if (observing == m_observing)
        return;
    m_observing = observing;
    if (observing && m_keys.modifier() != 0)
        std::fprintf(stderr, "OrvantisHooks: another program holds the capture click; it is only observed\n");
    m_report(3, observing ? 1 : 0, 0);
}

void ComboWatcher::handle(XEvent& ev)
{
    Display* d = m_display;
    if (m_xkbEvent != 0 && ev.type == m_xkbEvent) {
        const auto* xkb = reinterpret_cast<const XkbEvent*>(&ev);
        if (xkb->any.xkb_type == XkbStateNotify)
            m_mods = xkb->state.mods;
        else if (xkb->any.xkb_type == XkbNewKeyboardNotify || xkb->any.xkb_type == XkbMapNotify)
            readMap(false);
        return;
    }
    if (ev.type == MappingNotify) {
        XRefreshKeyboardMapping(&ev.xmapping);
        readMap(false);
        return;
    }
    XGenericEventCookie* cookie = &ev.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != m_xiOpcode || !XGetEventData(d, cookie))
        return;
    switch (cookie->evtype) {
    case XI_RawKeyPress:
    case XI_RawKeyRelease: {
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        if (raw->detail >= 0 && raw->detail < 256) {
            // A release may come twice: a state per key, never a count.
            m_held[raw->detail] = cookie->evtype == XI_RawKeyPress;
            if (m_keys.isKey(raw->detail))
                followKeys();
        }
        break;
    }
    case XI_RawButtonPress:
        onRawButton(ev, static_cast<const XIRawEvent*>(cookie->data)->detail);
        break;
    case XI_ButtonPress: {
        // Only our grab sends these: the click is ours, at its own position.
        const auto* press = static_cast<const XIDeviceEvent*>(cookie->data);
        if (press->detail == m_button) {
            m_awaitingGrab = false;
            const int x = static_cast<int>(std::lround(press->root_x));
            const int y = static_cast<int>(std::lround(press->root_y));
            // The grab outlived the key (the key went up, or its twin went
            // down, before we gave the grab back): no capture.
            if (keyHeld())
                m_report(0, x, y);
            else
                m_takenClick = {true, press->detail, x, y};
        }
        break;
    }
    case XI_ButtonRelease: {
        const auto* release = static_cast<const XIDeviceEvent*>(cookie->data);
        if (m_takenClick.pending && release->detail == m_takenClick.button)
            giveBack();
        break;
    }
    case XI_HierarchyChanged:
    case XI_DeviceChanged:
        readMap(false);
        break;
    default:
        break;
    }
    XFreeEventData(d, cookie);
}

void ComboWatcher::onRawButton(const XEvent& ev, int button)
{
    // The click before this one had no grab event: it went elsewhere.
    if (m_awaitingGrab)
        captureObserved();
    if (button != m_button || !keyHeld() || !(m_keys.modifier() == 0 || m_keys.matches(m_mods)))
        return;
    if (m_keys.modifier() == 0) {
        captureObserved();
        return;
    }
    // A click made before the grab was there went to its program as any
    // click: it is not captured.
    if (m_grab.state() == ComboGrab::Off || ev.xany.serial < m_grab.takenSerial())
        return;
    // The grab's own event, if the grab took the click, was sent with this
    // one: a round trip puts it in the queue.
    m_awaitingGrab = true;
    XSync(m_display, False);
}

void ComboWatcher::giveBack()
{
    m_takenClick.pending = false;
    // With a key held again our grab is back, and would take it once more.
    if (!m_canReplay || keyHeld()) {
        std::fprintf(stderr, "OrvantisHooks: a click taken after the capture key went up is dropped\n");
        return;
    }
    Display* d = m_display;
    Window root = None, child = None;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    const bool known = XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
    // At the place it was made; the pointer goes back where it is now.
    const bool moved = !known || x != m_takenClick.x || y != m_takenClick.y;
    if (moved)
        XTestFakeMotionEvent(d, -1, m_takenClick.x, m_takenClick.y, CurrentTime);
    XTestFakeButtonEvent(d, static_cast<unsigned int>(m_takenClick.button), True, CurrentTime);
    XTestFakeButtonEvent(d, static_cast<unsigned int>(m_takenClick.button), False, CurrentTime);
    if (moved && known)
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XFlush(d);
}

void ComboWatcher::idle()
{
    if (m_awaitingGrab)
        captureObserved();
}

void ComboWatcher::captureObserved()
{
    m_awaitingGrab = false;
    Window root = None, child = None;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &x, &y, &wx, &wy, &mask))
        m_report(0, x, y);
}

void ComboWatcher::stop()
{
    m_grab.release(m_display);
}
