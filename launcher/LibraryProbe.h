#pragma once

#include <string>

// Loads a program folder's library in a child process before the launcher
// loads it itself: a library (or one it needs) that ends the process,
// crashes or hangs while it loads does so in the child, and the launcher runs
// another folder in this same start. Only folders that have not yet proven
// that they run are checked this way.
namespace LibraryProbe {

// True when the library loads and has `entry` within `boundSecs`; otherwise
// `cause` says what happened. The child is ended at the bound.
bool loads(const std::string& library, const char* entry, int boundSecs, std::string& cause);


} // namespace LibraryProbe
