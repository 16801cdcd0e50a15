#pragma once

class QString;
class QStringList;

// The launcher: the program file of this process (the library runs inside
// it), by its real path.
QString launcherPath();

// Starts the launcher with these arguments as a process of its own, not
// waited for. False when it could not be started.
bool startLauncher(const QStringList& arguments);

// After an installed update: the launcher again, with "/restart".
void restartApplication();
