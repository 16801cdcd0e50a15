// Stands in for a release's key-value module whose loading never ends: its
// constructor waits for ever, as a piece stuck on a lock or a device would.
#include <unistd.h>

namespace {

__attribute__((constructor)) void neverReturns()
{
    for (;;)
        pause();
}

} // namespace
