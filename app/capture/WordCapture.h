#pragma once

#include <sys/types.h>

// The capture program "ZizavedIV", a child process of the program started
// from the current folder, spoken to through pipes on its standard input
// and output. For now only its start and end are here: the reader of its
// answers follows with the capture subsystem.
class WordCapture
{
public:
    static constexpr const char* ProgramName = "ZizavedIV";
    static constexpr int QuitWaitMsecs = 5000;

    // Ends running copies of the program and starts it; logs the outcome.
    static void load();
    // Asks the program to quit (a quit frame), waits up to QuitWaitMsecs,
    // ends it when it is still there and releases the pipes.
    static void unload();

    static pid_t processId();
};
