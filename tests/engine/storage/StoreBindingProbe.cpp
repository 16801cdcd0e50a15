// A program with the engine linked in: the engine binds the key-value module
// beside the program before main runs, or ends the process.
#include "TokyoCabinetApi.h"

#include <cstdio>

int main()
{
    std::puts(tokyoCabinetApi().tokyo_free ? "bound" : "unbound");
    return 0;
}
