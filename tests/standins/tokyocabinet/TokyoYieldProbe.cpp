// Not a test: quietens Tokyo Cabinet's yields as the program's parts do, then
// counts the yields of a run of look-ups and of three of its own calls.
// Built with and without PIE, and with Tokyo Cabinet linked in. Prints
// "<library> <rebound> <failed> <library's yields> <own yields>" ("-" for
// no library) and ends with 0, or 1 when it could not count; standard
// error has what the program's parts tell.
#include "TokyoYield.h"
#include "YieldCount.h"

#include <tcutil.h>
#include <tcbdb.h>

#include <sched.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    TokyoYield::quietenTelling("probe");
    const TokyoYield::Outcome& outcome = TokyoYield::quieten();
    if (!yieldsCounted())
        return 1;
    TCBDB* database = tcbdbnew();
    const std::string path = std::string(argv[1]) + "/probe.tcb";
    if (!tcbdbopen(database, path.c_str(), BDBOWRITER | BDBOCREAT | BDBOTRUNC))
        return 1;
    const int count = 20000;
    // Taken by address, as a caller might: built without PIE, the program
    // then has a stub of its own at the function's name.
    void* (*volatile look)(TCBDB*, const void*, int, int*) = &tcbdbget;
    for (int i = 0; i < count; ++i) {
        const std::string key = "key" + std::to_string(i);
        tcbdbput2(database, key.c_str(), "value");
    }
    int found = 0;
    for (int i = 0; i < count; i += 3) {
        const std::string key = "key" + std::to_string(i);
        int size = 0;
        void* value = look(database, key.data(), static_cast<int>(key.size()), &size);
        found += value != nullptr;
        tcfree(value);
    }
    tcbdbclose(database);
    tcbdbdel(database);
    const long library = yieldsSeen;
    for (int i = 0; i < 3; ++i)
        sched_yield();
    const long own = yieldsSeen - library;
    if (found != (count + 2) / 3)
        return 1;
    std::printf("%s %d %d %ld %ld\n", outcome.library.empty() ? "-" : outcome.library.c_str(), outcome.rebound,
                outcome.failed, library, own);
    return 0;
}
