#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

// Watches the process that runs a program folder on trial, from the
// launcher that started it. The launcher sees every end of that process
// (a return from main, exit(), _exit(), a signal) and what it said on its
// channel, so that its verdict never depends on code the program runs at
// its end. What the program says is a claim: its window counts once the
// launcher sees it shown (TrialDisplay), "no window needed" once another
// process holds the instance's lock. When the program shows no window
// within the bound, the start has failed: the process is ended, so a
// program that hangs neither stays nor keeps its locks. Once its window has
// been shown for the up-time bound, the launcher proves the folder.
class StartWatchdog
{
public:
    struct End
    {
        int status = 0;               // as waitpid gives it
        bool window = false;          // its main window was seen shown
        bool noWindowNeeded = false;  // it said its start needs none, and an instance runs
        bool quitByUser = false;      // it said the user asked it to quit
        bool signalPassed = false;    // an ending signal was passed on to it
        bool upTimeProven = false;    // its window was shown for the up-time bound
        bool displayLost = false;     // the display went away while it ran
        bool timedOut = false;        // no window within the bound: ended here
    };

    // `instanceElsewhere` tells whether another process is the running
    // instance; `prove` marks the folder proven.
    StartWatchdog(const std::string& folder, int boundSecs, int provenSecs,
                  std::function<bool()> instanceElsewhere, std::function<void()> prove);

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
    int m_provenSecs;
    std::function<bool()> m_instanceElsewhere;
    std::function<void()> m_prove;
};
