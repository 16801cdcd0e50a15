#include "offline/ManagerOffline.h"

#include "core/AppLog.h"

ManagerOffline* ManagerOffline::instance()
{
    static ManagerOffline* manager = new ManagerOffline;
    return manager;
}

void ManagerOffline::finalizeEngine()
{
}

bool ManagerOffline::installOfflineContents()
{
    AppLog::instance()->system()->warn("Offline install: not available in this build");
    return false;
}

bool ManagerOffline::uninstallOfflineContents()
{
    finalizeEngine();
    AppLog::instance()->system()->info("Offline uninstall: removing offline contents ...");
    return false;
}
