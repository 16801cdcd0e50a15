#pragma once

#include <string>
#include <vector>

// True when an argument after the program's name holds "/nocopy" anywhere, in
// any case ("/NoCopy", "x/NOCOPYy").
bool hasNoCopySwitch(int argc, char** argv);

// True when an argument after the program's name is "/uninstall" or
// "/uninstall_impersonate" (any case): nothing is then made for this user.
bool hasUninstallSwitch(int argc, char** argv);

// True when an argument after the program's name asks for a start that
// shows no window of its own (any case): "/hidden", "/quit", "/install",
// "/uninstall", "/uninstall_impersonate".
bool hasNoTrialSwitch(int argc, char** argv);

// True when an argument after the program's name is "/restart" (any case).
bool hasRestartSwitch(int argc, char** argv);

// The argument vector handed to the application's main: the launcher's full
// path, then the launcher's own arguments untouched, then a null entry. The
// path is copied into `storage`, which must outlive the vector.
std::vector<char*> buildArgv(const std::string& launcherPath, int argc, char** argv,
                             std::string& storage);
