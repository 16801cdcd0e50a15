#pragma once

#include <QEvent>

// A capture click that fell on the main window itself, at a screen point.
class CaptureMainWindowEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + 2);   // 1002

    CaptureMainWindowEvent(int x, int y) : QEvent(EventType), m_x(x), m_y(y) {}

    int x() const { return m_x; }
    int y() const { return m_y; }

private:
    int m_x;
    int m_y;
};
