#pragma once

#include <QtGlobal>

class QString;

// Running processes, read from /proc.

// Fills `ids` (a table of `tableBytes` bytes) with the ids of the running
// processes and returns how many it wrote; 0, with an error logged, when
// /proc cannot be read.
int enumerateProcesses(quint32* ids, int tableBytes);

// The base name of the process's program ("<unknown>" and false when it
// cannot be read, for instance a process of another user).
bool getProcessName(quint32 pid, QString& name, quint32& processId);

// Ends (SIGKILL) every other process whose program base name equals `name`
// ignoring case; false when one could not be ended or /proc is unreadable.
bool killProcessesByName(const QString& name);

// True when some process whose name can be read runs the program `name`
// (base name, ignoring case); false, with an error logged, when /proc
// cannot be read.
bool isProcessRunning(const QString& name);

// Ends one process (SIGKILL); false, with the error logged, when it cannot.
bool terminateProcessById(quint32 pid);

// The older edition's program, "zeltodesktop".
bool killOldVersionProcess();
