#pragma once

#include <string>

// Debian's Tokyo Cabinet is built with its testing yields: one process-wide
// counter advances in every internal check (thousands in one look-up), and
// every 256th check calls sched_yield(). On a quiet machine a yield returns
// at once; when every core has work, it hands the processor to another
// program for a time slice, so a search of a few look-ups waits
// milliseconds. No lock or wait of Tokyo Cabinet's relies on these yields
// (we open no database in its thread-safe mode), so its calls of
// sched_yield() are bound to a function that returns at once.
namespace TokyoYield {

// What quieten() did. Only the relocations of Tokyo Cabinet's own loaded
// object are touched: linked into a program, its calls share that
// program's slot of sched_yield, which is left alone (library stays empty).
struct Outcome
{
    std::string library;  // the object rebound in; empty: none was found
    int rebound = 0;      // slots of sched_yield now returning at once
    int failed = 0;       // slots that could not be written: still yielding
};

// Rebinds Tokyo Cabinet's sched_yield() (its dynamic relocations of that
// name) once; later calls answer what the first one did. The library is
// the loaded object that defines one of its functions, so that a build
// named otherwise is found too.
const Outcome& quieten();

// quieten(); where Tokyo Cabinet still yields after it, says so once on
// standard error, after `part` (the program or module). A quiet outcome is
// not told: standard error carries only what went wrong.
void quietenTelling(const char* part);

}  // namespace TokyoYield
