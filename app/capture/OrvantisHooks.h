#pragma once

#include <QtGlobal>

class QObject;
class QThread;
class QWidget;

// The hook host thread that drives the hook library (key-and-click
// notifications for capture). For now it starts and ends the host thread;
// loading the hook library follows with the capture subsystem.
class OrvantisHooks
{
public:
    // Stores the arguments and starts the hook host thread.
    static void init(QObject* application, quintptr mainWindowHandle, QWidget* mainWindow, int captureCombo);
    // Ends the hook host thread and waits for it.
    static void deinit();
    static bool isInitialized();
};
