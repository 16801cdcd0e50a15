#include "ClickReplay.h"

#include "HookProtocol.h"
#include "TakenClick.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdint>

namespace {

using namespace HookProtocol;

constexpr unsigned int kAnyButton = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;

// From one server time to a later one (server time wraps). Past two
// seconds any spacing reads alike (no double click), and the
// replay waits no longer than that.
std::chrono::milliseconds elapsed(Time from, Time to)
{
    const std::uint32_t difference = static_cast<std::uint32_t>(to - from);
    return std::chrono::milliseconds(difference > 0x7FFFFFFFu ? 0 : std::min<std::uint32_t>(difference, 2000));
}

Window topLevelAt(Display* d, int x, int y)
{
    const Window root = DefaultRootWindow(d);
    Window child = None;
    int cx = 0, cy = 0;
    if (!XTranslateCoordinates(d, root, root, x, y, &cx, &cy, &child))
        return None;
    return child;
}

} // namespace

ClickReplay::ClickReplay(Display* d, Check check, Drop drop)
    : m_display(d), m_check(std::move(check)), m_drop(std::move(drop))
{
}

ClickReplay::~ClickReplay() = default;

bool ClickReplay::queryPointer(int& x, int& y, unsigned int& mask)
{
    Window root = None, child = None;
    int wx = 0, wy = 0;
    return XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &x, &y, &wx, &wy, &mask);
}

const TakenClick& ClickReplay::current() const
{
    return m_clicks[m_next];
}

void ClickReplay::start(const std::vector<TakenClick>& clicks)
{
    m_clicks = clicks;
    m_next = 0;
    m_given = false;
    m_input = false;
    // Every event so far has been read: none of ours is still on its way.
    m_ownPresses = 0;
    m_ownMotions = 0;
    unsigned int mask = 0;
    m_homeKnown = queryPointer(m_homeX, m_homeY, mask);
    m_atX = m_homeX;
    m_atY = m_homeY;
    m_phase = Press;
    beginNext();
}

void ClickReplay::onWindowChanged(Window window, int why)
{
    for (size_t i = m_next; i < m_clicks.size(); ++i) {
        if (m_clicks[i].window == window && !m_clicks[i].spoiled)
            m_clicks[i].spoiled = why;
    }
}

bool ClickReplay::onRawPress()
{
    if (m_ownPresses > 0) {
        --m_ownPresses;
        return true;
    }
    onInput();
    return false;
}

void ClickReplay::onRawMotion()
{
    if (m_ownMotions > 0)
        --m_ownMotions;
    else
        onInput();
}

void ClickReplay::onInput()
{
    if (active())
        m_input = true;
}

int ClickReplay::why(const TakenClick& click, bool known, unsigned int mask)
{
    int reason = click.spoiled ? click.spoiled : m_check(click);
    if (!reason && !known)
        reason = DroppedPointerElsewhere;
    if (!reason && (mask & kAnyButton))
        reason = DroppedButtonDown;
    if (!reason && (mask & 0xFF) != click.mods)
        reason = DroppedOtherKeys;
    if (!reason && topLevelAt(m_display, click.x, click.y) != click.window)
        reason = DroppedWindowCovered;
    return reason;
}

void ClickReplay::beginNext()
{
    Display* d = m_display;
    for (; m_next < m_clicks.size(); ++m_next) {
        const TakenClick& click = current();
        int x = 0, y = 0;
        unsigned int mask = 0;
        const bool known = queryPointer(x, y, mask);
        if (known && (x != m_atX || y != m_atY)) {
            // The user moved it since the last look.
            m_input = true;
            dropRest(m_next, DroppedInputMeanwhile);
            break;
        }
        if (const int reason = why(click, known, mask)) {
            m_drop(reason);
            continue;
        }
        if (x != click.x || y != click.y) {
            XTestFakeMotionEvent(d, -1, click.x, click.y, CurrentTime);
            ++m_ownMotions;
        }
        m_atX = click.x;
        m_atY = click.y;
        m_phase = Press;
        // From press to press as made: neither that time nor the time from a
        // release to the next press is shorter than it was.
        m_due = m_given ? m_lastGiven + elapsed(m_lastPressed, click.pressed) : Clock::now();
        XFlush(d);
        return;
    }
    finish();
}

void ClickReplay::step()
{
    if (!active())
        return;
    Display* d = m_display;
    int x = 0, y = 0;
    unsigned int mask = 0;
    const bool known = queryPointer(x, y, mask);
    if (m_input || !known || x != m_atX || y != m_atY || (mask & kAnyButton)) {
        m_input = true;
        dropRest(m_next, DroppedInputMeanwhile);
        finish();
        return;
    }
    if (Clock::now() < m_due)
        return;
    const TakenClick& click = current();
    // Its window may have moved or been covered while it waited.
    if (const int reason = why(click, known, mask)) {
        m_drop(reason);
        ++m_next;
        beginNext();
        return;
    }
    // Press and release leave in one write: the server gets both or
    // neither, so a press of ours is never left down, whenever this
    // process ends.
    const unsigned int button = static_cast<unsigned int>(click.button);
    XFlush(d);
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    XFlush(d);
    ++m_ownPresses;
    m_given = true;
    m_lastPressed = click.pressed;
    m_lastGiven = Clock::now();
    ++m_next;
    beginNext();
}

void ClickReplay::dropRest(size_t from, int reason)
{
    for (size_t i = from; i < m_clicks.size(); ++i)
        m_drop(m_clicks[i].spoiled ? m_clicks[i].spoiled : reason);
    m_next = m_clicks.size();
}

void ClickReplay::finish()
{
    // The pointer goes back only when the user has not used it meanwhile.
    int x = 0, y = 0;
    unsigned int mask = 0;
    if (!m_input && m_homeKnown && (m_atX != m_homeX || m_atY != m_homeY) && queryPointer(x, y, mask)
        && x == m_atX && y == m_atY && !(mask & kAnyButton)) {
        XTestFakeMotionEvent(m_display, -1, m_homeX, m_homeY, CurrentTime);
        ++m_ownMotions;
        XFlush(m_display);
    }
    m_phase = Idle;
    m_clicks.clear();
    m_next = 0;
}

int ClickReplay::waitMsecs() const
{
    if (!active())
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_due - Clock::now()
                                                                            + std::chrono::microseconds(999));
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

void ClickReplay::stop()
{
    m_phase = Idle;
    m_clicks.clear();
    m_next = 0;
}
