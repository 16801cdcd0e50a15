#pragma once

// The process's private memory in KiB (anonymous pages, resident or
// swapped out); 0 when it cannot be read. Every log line carries it; any
// thread may call it.
int processPrivateKiB();
