/*
 * Measures how long a window takes to answer _NET_WM_PING messages sent over a separate X
 * connection. The constructor claims the root window's redirected events, where the answers
 * arrive, and starts a thread only if that succeeds. The thread keeps one ping in flight at a time
 * and publishes its results through atomics and a mutex-guarded list, which other threads may read
 * meanwhile. Destruction stops and joins the thread before closing the connection it uses.
 */
#include "WindowPings.h"

#include <QElapsedTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

QElapsedTimer& sinceStart()
{
    static QElapsedTimer started;
    if (!started.isValid())
        started.start();
    return started;
}

// A global because an Xlib error handler is a plain function and gets no pointer to the object.
bool g_refused = false;

// How long a thread has waited for a processor while ready to run, in ms;
// 0 where the kernel keeps no such count.
qint64 queuedMs(const char* path)
{
    FILE* file = std::fopen(path, "r");
    if (!file)
        return 0;
    // The kernel gives both counts in nanoseconds, the second being the time spent queued; 2500000
    // becomes 2 ms.
    unsigned long long ran = 0, queued = 0;
    const int read = std::fscanf(file, "%llu %llu", &ran, &queued);
    std::fclose(file);
    return read == 2 ? qint64(queued / 1000000) : 0;
}

// The process that owns a window, as it says itself; 0 when it does not.
long windowPid(Display* x, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
    long pid = 0;
    // Xlib returns format 32 items as longs, even where a long has 64 bits, hence the cast below.
    // The buffer must be freed even if its contents are rejected.
    if (XGetWindowProperty(x, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return pid;
}

// Stands in for Xlib's default handler, which would end the program.
int noteRefusal(Display*, XErrorEvent* error)
{
    g_refused = g_refused || error->error_code == BadAccess;
    return 0;
}

} // namespace

WindowPings::WindowPings(const QString& display, unsigned long window)
    : m_window(window)
{
    // Starts the shared clock before a second thread can use it, as starting it takes no lock.
    sinceStart();
    Display* x = XOpenDisplay(display.toLatin1().constData());
    if (!x)
        return;
    m_display = x;
    // The answer goes to the root window for the one that redirects it.
    g_refused = false;
    // Only one client may redirect the root window, so a running window manager causes BadAccess.
    // XSync makes the server answer before the old handler returns.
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
    // Counts the ping still in flight, so a hang shows before it ends: sent at 1000 and read at
    // 1900, it gives at least 900.
    return std::max(m_longestMs.load(), sent < 0 ? 0 : sinceStart().elapsed() - sent);
}

std::vector<qint64> WindowPings::waitsLongerThan(qint64 ms) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<qint64> longer;
    std::copy_if(m_waits.begin(), m_waits.end(), std::back_inserter(longer), [ms](qint64 wait) { return wait > ms; });
    return longer;
}

void WindowPings::run()
{
    auto* x = static_cast<Display*>(m_display);
    const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(x, "_NET_WM_PING", False);
    // A wait leaves out the time the window's thread, or this one, stood
    // ready while other programs had the processor: a busy machine alone
    // makes no long wait.
    const long pid = windowPid(x, m_window);
    const QByteArray windowThread = QByteArray("/proc/") + QByteArray::number(qlonglong(pid)) + "/schedstat";
    auto queued = [&] {
        return (pid > 0 ? queuedMs(windowThread.constData()) : 0) + queuedMs("/proc/thread-self/schedstat");
    };
    long serial = 0;
    while (!m_quit) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(ping);
        // The answer carries this number back, which tells it from late answers to earlier pings.
        event.xclient.data.l[1] = ++serial;
        event.xclient.data.l[2] = long(m_window);
        const qint64 sent = sinceStart().elapsed();
        const qint64 queuedAtSend = queued();
        m_sentAtMs = sent;
        XSendEvent(x, m_window, False, NoEventMask, &event);
        XFlush(x);
        bool answered = false;
        while (!answered && !m_quit) {
            // Xlib may already hold events it has read from the socket, and poll would not wake
            // for those, so its queue is emptied first.
            while (!answered && XPending(x) > 0) {
                XEvent in;
                XNextEvent(x, &in);
                answered = in.type == ClientMessage && in.xclient.message_type == protocols
                           && in.xclient.data.l[1] == serial;
            }
            if (!answered) {
                pollfd connection { ConnectionNumber(x), POLLIN, 0 };
                // The 50 ms limit lets the loop notice m_quit when no answer comes.
                poll(&connection, 1, 50);
            }
        }
        if (!answered)
            break;
        const qint64 took = sinceStart().elapsed() - sent;
        // With 300 ms taken and 180 ms queued, 120 remain. The queued time sums two threads and
        // can exceed the time taken, hence the floor of 0.
        const qint64 waited = std::max<qint64>(0, took - (queued() - queuedAtSend));
        m_sentAtMs = -1;
        m_longestMs = std::max(m_longestMs.load(), waited);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_waits.push_back(waited);
        }
        ++m_answered;
        // Spaces pings about 200 ms apart: an answer after 60 ms leaves 140 to rest, one after 250
        // none. Short naps keep shutdown quick.
        for (qint64 until = sinceStart().elapsed() + std::max<qint64>(0, 200 - took); !m_quit && sinceStart().elapsed() < until;)
            poll(nullptr, 0, 10);
    }
}
