#pragma once

// A program this process starts gets its standard channels and what it is
// handed on them, never the other descriptors open here (stores, logs,
// sockets of libraries that forgot close-on-exec). Qt-free.

#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fcntl.h>

namespace ChildDescriptors {

// The first descriptor past standard error.
constexpr int kFirstNotHanded = 3;

// For posix_spawn: closes every descriptor past standard error in the
// child, after the actions added before it (dup2 onto 0 to 2).
inline int closeTheRest(posix_spawn_file_actions_t* actions)
{
    return posix_spawn_file_actions_addclosefrom_np(actions, kFirstNotHanded);
}

// In a forked child, or just before an execve of this process: every
// descriptor past standard error closes at the exec. Only system calls:
// safe after fork() and in a signal handler.
inline void closeTheRestOnExec()
{
    if (close_range(kFirstNotHanded, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // A kernel before 5.11.
    struct rlimit limit {};
    const rlim_t last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? limit.rlim_cur : 65536;
    for (rlim_t fd = kFirstNotHanded; fd < last; ++fd)
        fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

// In a forked child that runs on without an exec: closes every descriptor
// past standard error but `kept`, so that nothing it starts holds what its
// parent holds (a lock among them). Only system calls.
inline void closeAllBut(int kept)
{
    const unsigned from = static_cast<unsigned>(kept < kFirstNotHanded ? kFirstNotHanded : kept + 1);
    const bool below = kept <= kFirstNotHanded || close_range(kFirstNotHanded, static_cast<unsigned>(kept) - 1, 0) == 0;
    if (below && close_range(from, ~0U, 0) == 0)
        return;
    // A kernel before 5.11, or one that refuses it: one by one.
    struct rlimit limit {};
    const rlim_t last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? limit.rlim_cur : 65536;
    for (rlim_t fd = kFirstNotHanded; fd < last; ++fd) {
        if (static_cast<int>(fd) != kept)
            close(static_cast<int>(fd));
    }
}

} // namespace ChildDescriptors
