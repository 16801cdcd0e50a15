#pragma once

#include <QSize>

#include "core/Settings.h"

// Gives the settings the window size a test lays its window out at, and puts
// back the one it found when it goes: every window a test shows keeps its
// size there, and the next test would start from it.
class WindowSizeKeeper
{
public:
    explicit WindowSizeKeeper(const QSize& size) : found(stored()) { store(size); }
    ~WindowSizeKeeper() { store(found); }
    WindowSizeKeeper(const WindowSizeKeeper&) = delete;
    WindowSizeKeeper& operator=(const WindowSizeKeeper&) = delete;

private:
    static QSize stored()
    {
        const Settings* settings = Settings::instance();
        return QSize(settings->mainWindowWidth(), settings->mainWindowHeight());
    }
    static void store(const QSize& size)
    {
        Settings::instance()->setMainWindowWidth(size.width());
        Settings::instance()->setMainWindowHeight(size.height());
    }

    const QSize found;
};
