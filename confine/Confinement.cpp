#include "Confinement.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZELTO_CONFINE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELTO_CONFINE_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

// How long after its time limit an orphaned program ends itself (its caller
// would have ended it at the limit).
constexpr unsigned kOrphanGraceSecs = 30;

#ifndef ZELTO_CONFINE_ADDRESS_SANITIZER
// The address space in use, or 0 when unknown.
unsigned long long addressSpaceInUse()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    return read ? pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) : 0;
}
#endif

} // namespace

namespace Confinement {

bool parseCount(const char* text, unsigned long long& value)
{
    // strtoull takes a sign and wraps a negative number round.
    if (!text || !std::isdigit(static_cast<unsigned char>(*text)))
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0';
}

void tieToCaller(unsigned long long timeLimitMs)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    alarm(static_cast<unsigned>(std::min<unsigned long long>(timeLimitMs / 1000, 86400)) + kOrphanGraceSecs);
    const rlimit noCore{ 0, 0 };
    setrlimit(RLIMIT_CORE, &noCore);
}

void limitAddressSpace(unsigned long long bytes)
{
#ifdef ZELTO_CONFINE_ADDRESS_SANITIZER
    (void)bytes;
#else
    const unsigned long long inUse = addressSpaceInUse();
    if (bytes == 0 || inUse == 0)
        return;
    const rlimit limit{ inUse + bytes, inUse + bytes };
    setrlimit(RLIMIT_AS, &limit);
#endif
}

} // namespace Confinement
