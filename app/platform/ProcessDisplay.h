#pragma once

#include <QString>

#include <sys/types.h>

// Which X display a process of this user shows its windows on: the DISPLAY
// it was started with (/proc/<pid>/environ). Empty when unknown.
QString processDisplay(pid_t pid);

// True when two DISPLAY values name the same display, whatever the screen
// (":0" and ":0.0", "unix:0" and ":0").
bool sameDisplay(const QString& a, const QString& b);
