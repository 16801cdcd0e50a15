#pragma once

#include <QObject>

// Least offline manager until the offline subsystem lands: the operations
// that start-up and shutdown call.
class ManagerOffline : public QObject
{
    Q_OBJECT

public:
    static ManagerOffline* instance();

    void finalizeEngine();
    bool installOfflineContents();
    bool uninstallOfflineContents();

private:
    ManagerOffline() = default;
};
