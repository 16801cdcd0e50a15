#include "WindowPings.h"

#include <QElapsedTimer>

#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>

namespace {

QElapsedTimer& sinceStart()
{
    static QElapsedTimer started;
    if (!started.isValid())
        started.start();
    return started;
}

bool g_refused = false;

int noteRefusal(Display*, XErrorEvent* error)
{
    g_refused = g_refused || error->error_code == BadAccess;
    return 0;
}

} // namespace

WindowPings::WindowPings(const QString& display, unsigned long window)
    : m_window(window)
{
    sinceStart();
    Display* x = XOpenDisplay(display.toLatin1().constData());
    if (!x)
        return;
    m_display = x;
    // The answer goes to the root window for the one that redirects it.
    g_refused = false;
    XErrorHandler previous = XSetErrorHandler(noteRefusal);
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask | SubstructureRedirectMask);
    XSync(x, False);
    XSetErrorHandler(previous);
    m_valid = !g_refused;
    if (m_valid)
        m_thread = std::thread([this] { run(); });
}

WindowPings::~WindowPings()
{
    m_quit = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_display)
        XCloseDisplay(static_cast<Display*>(m_display));
}

qint64 WindowPings::longestWaitMs() const
{
    const qint64 sent = m_sentAtMs.load();
    return std::max(m_longestMs.load(), sent < 0 ? 0 : sinceStart().elapsed() - sent);
}

void WindowPings::run()
{
    auto* x = static_cast<Display*>(m_display);
    const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(x, "_NET_WM_PING", False);
    long serial = 0;
    while (!m_quit) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(ping);
        event.xclient.data.l[1] = ++serial;
        event.xclient.data.l[2] = long(m_window);
        const qint64 sent = sinceStart().elapsed();
        m_sentAtMs = sent;
        XSendEvent(x, m_window, False, NoEventMask, &event);
        XFlush(x);
        bool answered = false;
        while (!answered && !m_quit) {
            while (!answered && XPending(x) > 0) {
                XEvent in;
                XNextEvent(x, &in);
                answered = in.type == ClientMessage && in.xclient.message_type == protocols
                           && in.xclient.data.l[1] == serial;
            }
            if (!answered) {
                pollfd connection { ConnectionNumber(x), POLLIN, 0 };
                poll(&connection, 1, 50);
            }
        }
        if (!answered)
            break;
        const qint64 waited = sinceStart().elapsed() - sent;
        m_sentAtMs = -1;
        m_longestMs = std::max(m_longestMs.load(), waited);
        ++m_answered;
        for (qint64 until = sinceStart().elapsed() + std::max<qint64>(0, 200 - waited); !m_quit && sinceStart().elapsed() < until;)
            poll(nullptr, 0, 10);
    }
}
