#pragma once

// Desktop hooks of the main window's life. The X11 desktop needs nothing
// when the window is created or destroyed; the calls stay so that a desktop
// that does has its place.
class PlatformIntegration
{
public:
    static PlatformIntegration* instance();

    void mainWindowCreated();
    void mainWindowDestroyed();
    // Between the two calls.
    bool hasMainWindow() const { return m_mainWindows > 0; }

private:
    PlatformIntegration() = default;

    int m_mainWindows = 0;
};
