#pragma once

#include <string>

// Runs the store checker, zelto_storecheck beside the engine, on one store:
// a walk of the whole store in a process of its own, so that a page that
// would make Tokyo Cabinet write over the heap ends that process and not
// this one. The program is ended past the time limit, and its allocations
// fail past the memory limit.
class StoreChecker
{
public:
    // Generous: an 81 MB dictionary is walked in half a second of processor
    // time and less than 10 MB, in up to 5 s on a machine busy with builds.
    // An answer reached at a limit is kept, so the time limit is far above
    // what a sound store needs on a loaded machine.
    static constexpr int kDefaultTimeMsecs = 60000;
    static constexpr int kDefaultMemoryMegabytes = 256;

    struct Limits
    {
        int timeMsecs = kDefaultTimeMsecs;
        // What the walk may add to the checker's address space (not applied
        // in an address sanitizer build).
        int memoryMegabytes = kDefaultMemoryMegabytes;
    };

    enum class Outcome
    {
        Sound,
        Damaged,
        Crashed,
        PastTime,
        PastMemory,
        // The checker could not be started: nothing is known.
        NotRun,
    };

    struct Result
    {
        Outcome outcome = Outcome::NotRun;
        // What the checker found, or how it ended.
        std::string why;
        long long elapsedMsecs = 0;
    };

    static const char* const ProgramName;

    // The checker beside the engine.
    static std::string programPath();

    // Checks the store `name` (its path and "#" options) as the module's
    // open of `kind` ("zel" or "tcb") at `offset` reads it.
    static Result run(const std::string& program, const std::string& name, const std::string& kind, int offset,
                      const Limits& limits);
};
