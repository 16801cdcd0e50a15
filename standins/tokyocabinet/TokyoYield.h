#pragma once

// Debian's Tokyo Cabinet is built with its testing yields: one process-wide
// counter advances in every internal check (thousands in one look-up), and
// every 256th check calls sched_yield(). On a quiet machine a yield returns
// at once; when every core has work, it hands the processor to another
// program for a time slice, so a search of a few look-ups waits
// milliseconds. No lock or wait of Tokyo Cabinet's relies on these yields
// (we open no database in its thread-safe mode), so its calls of
// sched_yield() are bound to a function that returns at once.
namespace TokyoYield {

// Rebinds Tokyo Cabinet's sched_yield() (its dynamic relocations of that
// name) once; true when its calls no longer yield. Tokyo Cabinet is found
// through one of its functions, so that a build named otherwise is found
// too. A build with no such call leaves nothing to do.
bool quieten();

}  // namespace TokyoYield
