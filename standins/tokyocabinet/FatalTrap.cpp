#include "FatalTrap.h"

#include <tcutil.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <mutex>

namespace FatalTrap {
namespace {

// Static TLS: read from a signal handler, it must never need allocating.
__attribute__((tls_model("initial-exec"))) thread_local sigjmp_buf* trap = nullptr;

struct sigaction previousSegv;
struct sigaction previousBus;
struct sigaction previousFpe;

struct sigaction* previousOf(int signal)
{
    switch (signal) {
    case SIGSEGV: return &previousSegv;
    case SIGBUS: return &previousBus;
    default: return &previousFpe;
    }
}

void onFault(int signal, siginfo_t*, void*)
{
    if (trap)
        siglongjmp(*trap, 2);
    // Not a call of ours: the earlier handler takes the fault when the
    // instruction runs again.
    sigaction(signal, previousOf(signal), nullptr);
}

void onFatal(const char* message)
{
    if (trap)
        siglongjmp(*trap, 1);
    // Outside a trapped call: as Tokyo Cabinet's own, which then exits.
    std::fprintf(stderr, "fatal error: %s\n", message);
}

}  // namespace

void install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        tcfatalfunc = onFatal;
        struct sigaction action {};
        action.sa_sigaction = onFault;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGSEGV, &action, &previousSegv);
        sigaction(SIGBUS, &action, &previousBus);
        sigaction(SIGFPE, &action, &previousFpe);
    });
}

bool run(void (*call)(void*), void* context)
{
    sigjmp_buf buffer;
    sigjmp_buf* const outer = trap;
    // The mask is not saved (that is a system call on every call): the
    // fault handlers block nothing while they run (SA_NODEFER, an empty
    // sa_mask), so a jump out of one finds the mask as it was here.
    if (sigsetjmp(buffer, 0) != 0) {
        trap = outer;
        return false;
    }
    trap = &buffer;
    call(context);
    trap = outer;
    return true;
}

}  // namespace FatalTrap
