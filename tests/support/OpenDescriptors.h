#pragma once

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <string>

// How many descriptors of this process are open on files under `folder`;
// -1 when they cannot be listed.
inline int descriptorsUnder(const std::string& folder)
{
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    if (!fds)
        return -1;
    while (dirent* entry = readdir(fds)) {
        char target[PATH_MAX];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t size = readlink(link.c_str(), target, sizeof target - 1);
        if (size <= 0)
            continue;
        target[size] = '\0';
        if (std::string(target).compare(0, folder.size(), folder) == 0)
            ++count;
    }
    closedir(fds);
    return count;
}
