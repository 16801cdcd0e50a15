#include "FatalTrap.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A fault inside a trapped call (a damaged file made Tokyo Cabinet read
// outside its memory, or divide by zero) fails that call; the process goes
// on, and later calls run as before.
TEST(FatalTrap, AFaultInsideATrappedCallFailsThatCallOnly)
{
    FatalTrap::install();
    const struct {
        const char* name;
        int signal;
    } rows[] = {
        { "read outside memory", SIGSEGV },
        { "bus error", SIGBUS },
        { "division by zero", SIGFPE },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        bool after = false;
        EXPECT_FALSE(FatalTrap::guarded([&] {
            raise(row.signal);
            after = true;
        }));
        EXPECT_FALSE(after);
        bool ran = false;
        EXPECT_TRUE(FatalTrap::guarded([&] { ran = true; }));
        EXPECT_TRUE(ran);
    }
}

}  // namespace
