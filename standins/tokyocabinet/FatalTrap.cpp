#include "FatalTrap.h"

#include <tcutil.h>

#include <csetjmp>
#include <cstdio>
#include <mutex>

namespace FatalTrap {
namespace {

thread_local sigjmp_buf* trap = nullptr;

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
    std::call_once(once, [] { tcfatalfunc = onFatal; });
}

bool run(void (*call)(void*), void* context)
{
    sigjmp_buf buffer;
    sigjmp_buf* const outer = trap;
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
