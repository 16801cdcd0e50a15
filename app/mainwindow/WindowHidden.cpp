/*
 * Defines the process-wide flag, false until other code sets it.
 */
#include "mainwindow/WindowHidden.h"

std::atomic<bool> windowHidden { false };
