#include "Confinement.h"

#include "Sanitizers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// How long after its time limit an orphaned program ends itself (its caller
// would have ended it at the limit).
constexpr unsigned kOrphanGraceSecs = 30;

// One line on standard error, which the caller keeps or passes on: a
// confinement that did not take is no reason to stop, but nobody would
// know of it otherwise.
void complain(const char* what, int error)
{
    std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, what, std::strerror(error));
}

#ifndef ZELTO_ADDRESS_SANITIZER
// The address space in use, or 0 when unknown (errno says why).
unsigned long long addressSpaceInUse()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    if (!read)
        errno = ENODATA;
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
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        complain("does not die with its caller", errno);
    // alarm() would say nothing of a failure.
    itimerval orphanEnd{};
    orphanEnd.it_value.tv_sec =
        static_cast<time_t>(std::min<unsigned long long>(timeLimitMs / 1000, 86400) + kOrphanGraceSecs);
    if (setitimer(ITIMER_REAL, &orphanEnd, nullptr) != 0)
        complain("has no time limit of its own", errno);
    const rlimit noCore{ 0, 0 };
    if (setrlimit(RLIMIT_CORE, &noCore) != 0)
        complain("may leave a core file", errno);
}

void limitAddressSpace(unsigned long long bytes)
{
#ifdef ZELTO_ADDRESS_SANITIZER
    (void)bytes;
#else
    if (bytes == 0)
        return;
    errno = 0;
    const unsigned long long inUse = addressSpaceInUse();
    if (inUse == 0) {
        complain("no memory limit: the address space in use is unknown", errno ? errno : ENODATA);
        return;
    }
    const rlimit limit{ inUse + bytes, inUse + bytes };
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        complain("no memory limit", errno);
#endif
}

} // namespace Confinement
