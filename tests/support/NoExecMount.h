#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

// A mount namespace of the calling process's own (and, without root, a user
// namespace that maps the user to itself), where mounts are private: for a
// child after fork, before it runs the program under test, so that the
// program's own processes see its mounts, the test and everything else do
// not. False when the system allows no such namespace.
inline bool enterPrivateMounts()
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
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// `folder` bound onto itself and remounted with `flags` added, in a private
// mount namespace (above).
inline bool enterRestrictedMount(const std::string& folder, unsigned long flags)
{
    if (!enterPrivateMounts() || ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    // The flags the mount has keep; a namespace may only add to them.
    struct statvfs info;
    if (::statvfs(folder.c_str(), &info) != 0)
        return false;
    flags |= MS_BIND | MS_REMOUNT;
    const struct { unsigned long has, keep; } kept[] = {
        {ST_RDONLY, MS_RDONLY}, {ST_NOSUID, MS_NOSUID}, {ST_NODEV, MS_NODEV}, {ST_NOEXEC, MS_NOEXEC},
        {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME},
    };
    for (const auto& flag : kept) {
        if (info.f_flag & flag.has)
            flags |= flag.keep;
    }
    return ::mount(nullptr, folder.c_str(), nullptr, flags, nullptr) == 0;
}

// A folder mounted without execution (noexec), as a hardened home is.
inline bool enterNoExecMount(const std::string& folder)
{
    return enterRestrictedMount(folder, MS_NOEXEC);
}

// A folder on a read-only mount.
inline bool enterReadOnlyMount(const std::string& folder)
{
    return enterRestrictedMount(folder, MS_RDONLY);
}

// A folder (of plain files, no subfolders) on a file system that is full:
// its files are kept on a small tmpfs mounted over it, filled up.
inline bool enterFullFolder(const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> files;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string bytes;
        const int fd = ::open((folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[65536];
        ssize_t got = 0;
        while (fd >= 0 && (got = ::read(fd, buffer, sizeof(buffer))) > 0)
            bytes.append(buffer, static_cast<size_t>(got));
        if (fd >= 0)
            ::close(fd);
        files.emplace_back(name, bytes);
    }
    ::closedir(dir);
    if (!enterPrivateMounts() || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m,mode=0755") != 0)
        return false;
    for (const auto& [name, bytes] : files) {
        const int fd = ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0755);
        const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        if (fd >= 0)
            ::close(fd);
        if (!written)
            return false;
    }
    const int filler = ::open((folder + "/.filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string chunk(4096, 'x');
    while (filler >= 0 && ::write(filler, chunk.data(), chunk.size()) > 0) {
    }
    if (filler >= 0)
        ::close(filler);
    return filler >= 0 && errno == ENOSPC;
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
