#pragma once

// The process that a crash handler started in place of the crashed one,
// "<launcher> /crashdialog <pid> [/hidden] [/nocopy]": shows the crash dialog
// and, when the user asks for it, starts the program again with "/recover
// <pid>" (and "/hidden" when the main window was hidden, "/nocopy" when the
// crashed start had it). Returns the exit code, -1.
int runCrashDialog(int argc, char** argv);
