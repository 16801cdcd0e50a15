#pragma once

// The launcher's start-up: reads or creates the installation identifier,
// chooses the program folder (the newest usable per-user copy, a first copy
// of the installed program, or the installed program folder itself, the
// launcher's folder + "/libs"), makes it the current directory, loads its
// libzelto.so and calls its exported main with the process's arguments.
//
// Returns the process's exit code: 0 once main has returned, 255 when no
// libzelto.so could be loaded, 254 when it has no main. Errors are written to
// standard error and, where a display can show it, in a box; the launcher
// keeps no log.
int runLoader(int argc, char** argv);
