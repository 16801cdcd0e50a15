#pragma once

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// Background work that prepares for later searches (reading tables,
// learning keys) runs below the threads that answer a user, so that on a
// busy machine a search never waits behind it. Linux gives each thread its
// own nice value; elsewhere, and when refused, nothing changes.
inline void lowerThisThreadPriority()
{
#ifdef __linux__
    const int kBackgroundNice = 10;
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kBackgroundNice);
#endif
}
