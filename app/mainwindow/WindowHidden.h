#pragma once

#include <atomic>

// True while the main window is put away (hidden start, Escape, minimised or
// closed to the tray). The crash handler reads it to restart hidden, so it is
// a lock-free atomic that a signal handler may load.
extern std::atomic<bool> windowHidden;
