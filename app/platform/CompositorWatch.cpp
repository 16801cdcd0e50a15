/*
 * Follows the owner of one X selection and turns it into a yes or no answer with a change signal.
 * The constructor opens a private connection, subscribes to owner changes and reads the present
 * owner; from then on a socket notifier drives readX11Events() from the Qt event loop. If any step
 * of the set-up fails, the object stays without a connection and keeps its initial answer,
 * "running".
 */
#include "platform/CompositorWatch.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

struct CompositorWatch::X11Watch {
    Display* display = nullptr;
    Atom selection = None;
    int fixesEventBase = 0;
};

// The shared watch is never deleted, so its connection stays open until the process ends.
CompositorWatch* CompositorWatch::instance()
{
    static CompositorWatch* watch = new CompositorWatch();
    return watch;
}

CompositorWatch::CompositorWatch()
    : CompositorWatch(QGuiApplication::platformName() == QLatin1String("xcb") ? qgetenv("DISPLAY") : QByteArray())
{
}

CompositorWatch::CompositorWatch(const QByteArray& x11Display, QObject* parent) : QObject(parent)
{
    if (x11Display.isEmpty())
        return;
    Display* display = XOpenDisplay(x11Display.constData());
    if (!display)
        return;
    int fixesEventBase = 0, fixesErrorBase = 0;
    if (!XFixesQueryExtension(display, &fixesEventBase, &fixesErrorBase)) {
        XCloseDisplay(display);
        return;
    }
    x11 = new X11Watch;
    x11->display = display;
    x11->fixesEventBase = fixesEventBase;
    const int screen = DefaultScreen(display);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    x11->selection = XInternAtom(display, name.constData(), False);
    // Subscribing comes before reading the owner: the other way round, a manager starting between
    // the two calls would go unnoticed.
    XFixesSelectSelectionInput(display, RootWindow(display, screen), x11->selection,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                                   | XFixesSelectionClientCloseNotifyMask);
    running = XGetSelectionOwner(display, x11->selection) != None;
    XFlush(display);
    notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &CompositorWatch::readX11Events);
}

CompositorWatch::~CompositorWatch()
{
    // The notifier watches the connection's socket, so it goes before the display is closed.
    delete notifier;
    if (x11) {
        XCloseDisplay(x11->display);
        delete x11;
    }
}

void CompositorWatch::setRunning(bool now)
{
    if (now == running)
        return;
    running = now;
    emit runningChanged(running);
}

// Empties the event queue before reporting, as one wake-up may bring several events. The last
// owner seen wins: a manager replaced within one batch (owner gone, then a new one) leaves the
// answer as it was and emits nothing.
void CompositorWatch::readX11Events()
{
    bool owned = running;
    bool seen = false;
    while (XPending(x11->display) > 0) {
        XEvent event;
        XNextEvent(x11->display, &event);
        // Extension events have no fixed numbers; the server gives the base when the extension is
        // queried.
        if (event.type == x11->fixesEventBase + XFixesSelectionNotify) {
            const auto* notify = reinterpret_cast<const XFixesSelectionNotifyEvent*>(&event);
            if (notify->selection == x11->selection) {
                owned = notify->owner != None;
                seen = true;
            }
        }
    }
    if (seen)
        setRunning(owned);
}
