#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// Tells whether a compositing manager runs on the display, and when one
// starts or stops. Translucent windows need one: without it their
// see-through parts show black. On X11 the manager owns the selection
// _NET_WM_CM_S<screen>; its owner changes are followed through XFixes on a
// connection of our own. Platforms without that notion (offscreen, Wayland)
// always composite.
class CompositorWatch : public QObject
{
    Q_OBJECT

public:
    // The watch of the application's display, made on first use.
    static CompositorWatch* instance();

    // Watches the X display of that name; without a usable X display the
    // answer is "running".
    explicit CompositorWatch(const QByteArray& x11Display, QObject* parent = nullptr);
    ~CompositorWatch() override;

    bool isRunning() const { return running; }
    // Changes the answer and reports a change (the X watch calls it; tests
    // call it to pose either case).
    void setRunning(bool running);

signals:
    void runningChanged(bool running);

private:
    CompositorWatch();
    void readX11Events();

    struct X11Watch;
    X11Watch* x11 = nullptr;
    QSocketNotifier* notifier = nullptr;
    bool running = true;
};
