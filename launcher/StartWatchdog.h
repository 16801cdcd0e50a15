#pragma once

#include <sys/types.h>

#include <string>

// Watches the process that runs a program folder on trial, from the
// launcher that started it. The launcher sees every end of that process
// (a return from main, exit(), _exit(), a signal) and what it said on its
// channel, so that its verdict never depends on code the program runs at
// its end. When the program makes no main window within the bound, the
// start has failed: the process is ended, so a program that hangs neither
// stays nor keeps its locks.
class StartWatchdog
{
public:
    struct End
    {
        int status = 0;               // as waitpid gives it
        bool window = false;          // it made its main window
        bool noWindowNeeded = false;  // it said its start needs none
        bool timedOut = false;        // no window within the bound: ended here
    };

    StartWatchdog(const std::string& folder, int boundSecs);

    // Waits for `program` to end, reading its `channel` meanwhile. Ending
    // signals this process receives (SIGTERM, SIGHUP, SIGINT) are passed on
    // to the program, which shuts down on them; the caller holds them
    // blocked until this runs.
    End watch(pid_t program, int channel);

    // Blocks (or unblocks) the signals that are passed on: blocked from
    // before the program's process is made until watch() can pass them on,
    // so that none ends the launcher alone meanwhile.
    static void blockEndingSignals(bool block);

private:
    std::string m_folder;
    int m_boundSecs;
};
