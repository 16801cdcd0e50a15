#pragma once

// The launcher's start-up: reads or creates the installation identifier,
// chooses the program folder (the newest usable per-user copy, a first copy
// of the installed program, or the installed program folder itself, the
// launcher's folder + "/libs"), makes it the current directory, loads its
// libzelto.so and calls its exported main with the process's arguments.
//
// A per-user folder that has not yet run stably is on trial (see
// StartAttempt): each attempt is recorded before its code runs, its library
// is loaded in a child first (LibraryProbe), and its program runs in a
// process of its own that the launcher watches to its end, its window due
// within a bound (StartWatchdog). A start that cannot record the attempt
// runs the newest proven folder instead. One that failed is passed over, its version
// kept as refused for the updater, and the program is left a notice to tell
// the user (see RefusedVersion). An installation folder where programs
// cannot run gets no copy, and none of its folders is tried (NoExecFolder).
//
// Returns the process's exit code: 0 once main has returned, 255 when no
// libzelto.so could be loaded, 254 when it has no main. Errors are written to
// standard error and, where a display can show it, in a box; the launcher
// keeps no log.
int runLoader(int argc, char** argv);
