#include "ComboWatcher.h"

#include "HookProtocol.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <cmath>
#include <cstdio>
#include <iterator>

ComboWatcher::ComboWatcher(Display* d, int xiOpcode, Report report)
    : m_display(d), m_xiOpcode(xiOpcode), m_report(std::move(report)),
      m_replay(
          d, [this](const TakenClick& click) { return whyNotGiven(click); },
          [this](int reason) { dropClick(reason); })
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

    selectRoot();
    // Top-level windows moved, restacked or closed: a taken click can no
    // longer be given back as it was made.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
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

void ComboWatcher::selectRoot()
{
    unsigned char master[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(master, XI_RawKeyPress);
    XISetMask(master, XI_RawKeyRelease);
    XISetMask(master, XI_RawButtonPress);
    XISetMask(master, XI_DeviceChanged);
    if (m_watchingMotion)
        XISetMask(master, XI_RawMotion);
    unsigned char all[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(all, XI_HierarchyChanged);
    // Master devices only: all devices would report each event twice.
    XIEventMask masks[2] = {{XIAllMasterDevices, static_cast<int>(sizeof master), master},
                            {XIAllDevices, static_cast<int>(sizeof all), all}};
    XISelectEvents(m_display, DefaultRootWindow(m_display), masks, 2);
}

void ComboWatcher::watchMotion(bool on)
{
    if (on == m_watchingMotion)
        return;
    m_watchingMotion = on;
    selectRoot();
    XFlush(m_display);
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
    switch (ev.type) {
    case ConfigureNotify:
        onTopLevelChanged(ev.xconfigure.window, HookProtocol::DroppedWindowMoved);
        return;
    case CirculateNotify:
        onTopLevelChanged(ev.xcirculate.window, HookProtocol::DroppedWindowMoved);
        return;
    case UnmapNotify:
        onTopLevelChanged(ev.xunmap.window, HookProtocol::DroppedWindowClosed);
        return;
    case DestroyNotify:
        onTopLevelChanged(ev.xdestroywindow.window, HookProtocol::DroppedWindowClosed);
        return;
    case ReparentNotify:
        onTopLevelChanged(ev.xreparent.window, HookProtocol::DroppedWindowClosed);
        return;
    default:
        break;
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
            m_replay.onInput();
            if (m_keys.isKey(raw->detail))
                followKeys();
        }
        break;
    }
    case XI_RawButtonPress: {
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        // The press of a click given back is no click of the user's.
        if (m_replay.onRawPress())
            break;
        m_rawPresses.push_back({++m_order, raw->time, raw->detail});
        onRawButton(ev, raw->detail);
        break;
    }
    case XI_RawMotion:
        m_replay.onRawMotion();
        break;
    case XI_ButtonPress: {
        // Only our grab sends these: the click is ours, at its own position:
        // the combination's button, and any other pressed while the grab
        // is active.
        const auto* press = static_cast<const XIDeviceEvent*>(cookie->data);
        if (press->detail <= 0 || press->detail >= 256)
            break;
        m_grabDown[static_cast<size_t>(press->detail)] = true;
        if (press->detail == m_button)
            m_awaitingGrab = false;
        // Its raw press came just before: that one is no other click.
        unsigned long order = m_order;
        for (auto raw = m_rawPresses.rbegin(); raw != m_rawPresses.rend(); ++raw) {
            if (raw->time == press->time && raw->button == press->detail) {
                order = raw->order;
                m_rawPresses.erase(std::next(raw).base());
                break;
            }
        }
        const int x = static_cast<int>(std::lround(press->root_x));
        const int y = static_cast<int>(std::lround(press->root_y));
        // The grab outlived the key (the key went up, or its twin went
        // down, before we gave the grab back), or another button: no
        // capture.
        if (press->detail == m_button && keyHeld()) {
            m_report(0, x, y);
        } else {
            TakenClick click;
            click.order = order;
            click.button = press->detail;
            click.x = x;
            click.y = y;
            click.window = press->child;
            click.mods = static_cast<unsigned int>(press->mods.effective) & 0xFF;
            click.pressed = press->time;
            m_taken.push_back(click);
        }
        break;
    }
    case XI_ButtonRelease: {
        const auto* release = static_cast<const XIDeviceEvent*>(cookie->data);
        if (release->detail > 0 && release->detail < 256)
            m_grabDown[static_cast<size_t>(release->detail)] = false;
        for (TakenClick& click : m_taken) {
            if (!click.up && click.button == release->detail) {
                click.up = true;
                break;
            }
        }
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
    // click: it is not captured. Where another program holds the grab, the
    // click is only observed whenever it came.
    if (m_grab.state() == ComboGrab::Off
        || (m_grab.state() == ComboGrab::Taken && ev.xany.serial < m_grab.takenSerial()))
        return;
    // The grab's own event, if the grab took the click, was sent with this
    // one: a round trip puts it in the queue.
    m_awaitingGrab = true;
    XSync(m_display, False);
}

void ComboWatcher::onTopLevelChanged(Window window, int why)
{
    for (TakenClick& click : m_taken) {
        if (click.window == window && !click.spoiled)
            click.spoiled = why;
    }
    m_replay.onWindowChanged(window, why);
}

void ComboWatcher::replayTaken()
{
    // A click made after a taken one reached its program first: the taken
    // one can no longer come in its order.
    for (const RawPress& raw : m_rawPresses) {
        for (TakenClick& click : m_taken) {
            if (raw.order > click.order && !click.spoiled)
                click.spoiled = HookProtocol::DroppedLaterClick;
        }
    }
    size_t ready = 0;
    while (ready < m_taken.size() && m_taken[ready].up)
        ++ready;
    // The raw presses left are older than every click still down.
    m_rawPresses.clear();
    if (ready == 0)
        return;
    const std::vector<TakenClick> clicks(m_taken.begin(), m_taken.begin() + static_cast<long>(ready));
    m_taken.erase(m_taken.begin(), m_taken.begin() + static_cast<long>(ready));
    watchMotion(true);
    m_replay.start(clicks);
    watchMotion(m_replay.active());
}

int ComboWatcher::whyNotGiven(const TakenClick& click) const
{
    if (!m_canReplay)
        return HookProtocol::DroppedNoXTest;
    // With a key held again our grab is back, and would take it once more.
    if (click.button == m_button && keyHeld())
        return HookProtocol::DroppedKeyHeldAgain;
    return 0;
}

void ComboWatcher::dropClick(int reason)
{
    std::fprintf(stderr, "OrvantisHooks: a click taken without the capture key is dropped: %s\n",
                 HookProtocol::clickDropText(reason));
    m_report(HookProtocol::ClickDropped, reason, 0);
}

void ComboWatcher::idle()
{
    if (m_awaitingGrab)
        captureObserved();
    if (!m_replay.active() && m_taken.empty()) {
        m_rawPresses.clear();
        return;
    }
    // Everything the server has sent so far comes first: a later click, a
    // window closed, the user's own input.
    XSync(m_display, False);
    if (XPending(m_display))
        return;
    if (m_replay.active()) {
        m_replay.step();
        watchMotion(m_replay.active());
        return;
    }
    // A click the grab took is given back only once every button it took is up.
    if (m_grabDown.none())
        replayTaken();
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
    m_replay.stop();
    m_grab.release(m_display);
}
