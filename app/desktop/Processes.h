#pragma once

#include <QtGlobal>

class QString;
class QStringList;

// Running processes, read from /proc.
//
// Only processes of ours are ever found or ended: those of the current user
// whose program file (the target of /proc/<pid>/exe) lies below one of the
// program folders the caller names. A process whose program cannot be read
// (another user's, a kernel thread) is skipped; its command line, which its
// owner can set to anything, is never taken for its name.

// Fills `ids` (a table of `tableBytes` bytes) with the ids of the running
// processes and returns how many it wrote; 0, with an error logged, when
// /proc cannot be read.
int enumerateProcesses(quint32* ids, int tableBytes);

// The base name of the process's program ("<unknown>" and false when it
// cannot be read or the process is another user's).
bool getProcessName(quint32 pid, QString& name, quint32& processId);

// The full path of the program of one of the current user's processes;
// false when it cannot be read or the process is another user's.
bool getProcessProgram(quint32 pid, QString& program);

// True when `program` lies below one of `folders` (symbolic links in the
// folders resolved).
bool isProgramBelow(const QString& program, const QStringList& folders);

// Ends (SIGKILL) every other process of ours whose program base name equals
// `name` ignoring case; a process that was our child is reaped. False when
// one could not be ended or /proc is unreadable.
bool killProcessesByName(const QString& name, const QStringList& programFolders);

// True when some process of ours runs the program `name` (base name,
// ignoring case); false, with an error logged, when /proc cannot be read.
bool isProcessRunning(const QString& name, const QStringList& programFolders);

// Ends one process (SIGKILL), reaping it when it was our child; false, with
// the error logged, when it cannot.
bool terminateProcessById(quint32 pid);

// The older edition's program, "zeltodesktop", where it runs from one of
// the program folders.
bool killOldVersionProcess(const QStringList& programFolders);
