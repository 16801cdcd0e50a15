/*
 * Answers UpdaterAccess by forwarding each call to the program's Updater, looked up afresh every
 * time, so the adapter holds no state of its own.
 */
#include "dialogs/UpdaterAccess.h"

#include <QThread>

#include "offline/Updater.h"

namespace {

class ProgramUpdaterAccess : public UpdaterAccess
{
public:
    // The other methods use the instance without a null check, so callers must get true here
    // first, as UpdateOffer::check() does.
    bool exists() override { return Updater::instance() != nullptr; }
    int state() override { return Updater::instance()->state(); }
    QString newVersion() override { return Updater::instance()->newVersion(); }
    int filesDone() override { return Updater::instance()->filesDone(); }
    int filesTotal() override { return Updater::instance()->filesTotal(); }
    bool isUpdateReady() override { return Updater::instance()->isUpdateReady(); }
    bool isOff() override { return Updater::instance()->isOff(); }
    bool wasOffline() override { return Updater::instance()->wasOffline(); }
    bool wouldAskNothing() override { return Updater::instance()->wouldAskNothing(); }
    void wakeUp() override { Updater::instance()->wakeUp(); }
    void startCheck() override { Updater::instance()->start(QThread::InheritPriority); }
};

} // namespace

UpdaterAccess* UpdaterAccess::instance()
{
    // Created on the first call and kept until the program ends.
    static ProgramUpdaterAccess program;
    return installedOr(&program);
}
