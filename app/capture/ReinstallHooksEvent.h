#pragma once

#include <QEvent>

// The hook library asked for its hooks to be installed again; handled on
// the GUI thread.
class ReinstallHooksEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + 3);   // 1003

    ReinstallHooksEvent() : QEvent(EventType) {}
};
