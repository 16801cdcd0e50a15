#pragma once

#include "StoreChecker.h"

#include <string>

// Which store files this process may hand to Tokyo Cabinet. Each store is
// walked whole by the store checker (see StoreChecker) before the engine
// opens it, once per file: a file is known by its path, size, inode and
// modification and change times, and the answer is kept for it, in memory
// and, once a folder is given, in a file there (FileName), so that a later
// start walks only new or changed files; the kept answers are looked at once
// when the folder is given and saved once per batch of opens, so the cost
// grows with the number of stores, not its square. A save that fails is
// logged and keeps the old file. A store whose check finds damage,
// crashes, or runs past a limit is left out with a line in the log, at every
// open. An answer reached under smaller limits than today's is asked again.
class StoreVerdicts
{
public:
    // The kept answers, in the folder given to useFolder().
    static const char* const FileName;
    // The developer settings read there, and their element.
    static const char* const SettingsFileName;
    static const char* const LimitsElement;

    // Keeps answers in `folder` (the engine's log folder) from now on and
    // reads those kept there; the limits are the defaults, or those of
    // <StoreLimits msecs="…" memoryMB="…"/> in the developer settings
    // there. Logs nothing: see reportSettings().
    static void useFolder(const std::string& folder);
    // Logs the limits in use and any setting that was ignored.
    static void reportSettings();

    // Whether the store `name` (its path and "#" options), opened by the
    // module as `kind` ("zel" or "tcb") at `offset`, may be opened. A file
    // that is not there, is empty or is not opened at that offset anyway is
    // left to the module. Checks the file first when its answer is not
    // known; threads asking for the same file wait for one check.
    static bool mayOpen(const std::string& name, const std::string& kind, int offset);

    static StoreChecker::Limits limits();
    // Tests: other limits, and the program to run (empty: the one beside
    // the engine).
    static void setLimits(const StoreChecker::Limits& limits);
    static void setProgram(const std::string& program);
    // Tests: forgets the answers held in memory, as a new process starts
    // (those kept in the folder's file stay), and the folder.
    static void forgetAnswers();

    // Answers reached from beginBatch() to the matching endBatch() (from any
    // thread) are kept in the file once, at the end; outside a batch each is
    // kept at once. The engine opens its dictionaries in one batch.
    static void beginBatch();
    static void endBatch();

    // Tests: the files looked at (stat) and the saves of the kept answers
    // so far in this process.
    struct Costs
    {
        unsigned long stats = 0;
        unsigned long saves = 0;
    };
    static Costs costs();
};
