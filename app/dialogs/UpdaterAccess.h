#pragma once

#include <QString>

#include "platform/Installable.h"

// What the about dialog reads of the updater and asks of it. Each reading
// takes the updater's lock by itself. The program's updater answers unless
// another access is installed (tests play the update states with one).
class UpdaterAccess : public Installable<UpdaterAccess>
{
public:
    virtual ~UpdaterAccess() = default;

    // False when the program has no updater.
    virtual bool exists() = 0;
    // An Updater::State.
    virtual int state() = 0;
    virtual QString newVersion() = 0;
    virtual int filesDone() = 0;
    virtual int filesTotal() = 0;
    virtual bool isUpdateReady() = 0;
    // True when this installation is never updated (no installation folder
    // to put a new version in): no check is ever made.
    virtual bool isOff() { return false; }
    // True when the last check asked nothing because the program works
    // offline or the machine has no connection.
    virtual bool wasOffline() { return false; }
    // True when a check made now would ask nothing, for the same reasons.
    virtual bool wouldAskNothing() { return false; }
    // Ends the random wait after start-up.
    virtual void wakeUp() = 0;
    // Runs the updater's thread again (a new check), with its inherited
    // priority; nothing while it still runs.
    virtual void startCheck() = 0;

    // The installed access, or the program's when none is installed.
    static UpdaterAccess* instance();
};
