#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// A folder mounted without execution (noexec), as a hardened home is: the
// calling process moves into a mount namespace of its own (and, without
// root, a user namespace that maps the user to itself), where `folder` is
// bound onto itself and remounted noexec. For a child after fork, before it
// runs the program under test: the program's own processes see the mount,
// the test and everything else do not. False when the system allows no such
// namespace.
inline bool enterNoExecMount(const std::string& folder)
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        auto put = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
            const bool done = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0)
                ::close(fd);
            return done;
        };
        if (!put("/proc/self/setgroups", "deny")
            || !put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1")
            || !put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            return false;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    // The flags the mount has keep; a namespace may only add to them.
    struct statvfs info;
    if (::statvfs(folder.c_str(), &info) != 0)
        return false;
    unsigned long flags = MS_BIND | MS_REMOUNT | MS_NOEXEC;
    const struct { unsigned long has, keep; } kept[] = {
        {ST_RDONLY, MS_RDONLY}, {ST_NOSUID, MS_NOSUID}, {ST_NODEV, MS_NODEV},
        {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME},
    };
    for (const auto& flag : kept) {
        if (info.f_flag & flag.has)
            flags |= flag.keep;
    }
    return ::mount(nullptr, folder.c_str(), nullptr, flags, nullptr) == 0;
}

// Whether this system lets a test make such a mount of `folder`.
inline bool canMakeNoExecMount(const std::string& folder)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(enterNoExecMount(folder) ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
