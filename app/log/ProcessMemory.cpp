#include "log/ProcessMemory.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Sums the "<field>: <n> kB" lines of /proc/self/status named in `fields`;
// false when the file cannot be read or has none of them.
bool sumStatusKiB(const char* const* fields, long long& total)
{
    FILE* stream = std::fopen("/proc/self/status", "re");
    if (!stream)
        return false;
    char line[256];
    bool found = false;
    total = 0;
    while (std::fgets(line, sizeof line, stream)) {
        for (const char* const* field = fields; *field; ++field) {
            const size_t length = std::strlen(*field);
            long long kib = 0;
            if (std::strncmp(line, *field, length) == 0 && line[length] == ':'
                && std::sscanf(line + length + 1, "%lld", &kib) == 1) {
                total += kib;
                found = true;
            }
        }
    }
    std::fclose(stream);
    return found;
}

} // namespace

int processPrivateKiB()
{
    // Anonymous memory, resident or swapped out: the pages that belong to
    // this process alone. The status file is cheap enough to read on every
    // log line, unlike smaps_rollup, which walks every mapping.
    static const char* const fields[] = { "RssAnon", "VmSwap", nullptr };
    long long kib = 0;
    if (!sumStatusKiB(fields, kib))
        return 0;
    if (kib < 0 || kib > INT_MAX)
        return 0;
    return static_cast<int>(kib);
}
