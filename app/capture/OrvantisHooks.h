#pragma once

#include <QtGlobal>

class QObject;
class QString;
class QWidget;

// The application's side of the hook library "libOrvantisHooks.so": a hook
// host thread loads the library from the program folder by its full path,
// installs it with the capture combination and the write end of a pipe,
// and forwards every notification record it reads there to the main window
// as a native WM_USER message (kind 0 capture at the point, 1 reinstall the
// hooks, 2 show the main window); kinds 3 (the click only observed, because
// another program holds it, or taken again) and 4 (a click that was no
// capture dropped, and why) are logged instead. An eventfd
// stands for WM_QUIT. The exports and records are in HookProtocol.h.
//
// All operations but the thread's own run on the GUI thread.
class OrvantisHooks
{
public:
    static constexpr int DeinitWaitMsecs = 5000;

    // Stores the application, the main window's handle and widget, sets the
    // combination and starts the hook host thread.
    static void init(QObject* application, quintptr mainWindowHandle, QWidget* mainWindow, int captureCombo);
    // The key and mouse message the library watches for a combination code.
    static void setCaptureCombo(int combo);
    static void startThread();
    // Applies a new combination to the installed hooks.
    static void update(int combo);
    // deinit() and a new host thread with the stored values.
    static void reinstall();
    // Stops the host thread: it uninstalls and unloads the library. Waits at
    // most DeinitWaitMsecs (a library that hangs in Uninstall is left
    // behind, with a warning). Once stopped, a second call does nothing.
    static void deinit();
    // A new native handle for the same (or another) main window widget.
    static void setMainWindow(quintptr mainWindowHandle, QWidget* mainWindow);

    static QObject* application();
    static QWidget* mainWindow();
    static quintptr mainWindowHandle();
    static int virtualKey();
    static int mouseMessage();
    static bool isInitialized();

    // For tests: the library file (default: the current folder's
    // "libOrvantisHooks.so"; empty restores it) and the deinit wait.
    static void setLibraryPath(const QString& path);
    static void setDeinitWaitMsecs(int msecs);
};
