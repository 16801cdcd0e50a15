// The helper programs' confinement: a limit that does not take is said on
// standard error, and the program goes on.
#include "ChildProcess.h"
#include "Sanitizers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The probe under a hard address-space limit of 2 GiB that it may not
// raise (root may, unless it gives up the capability first).
ChildResult runProbeUnderHardLimit(const std::vector<std::string>& args, const std::string& input)
{
    std::vector<std::string> command = { "--as=2147483648:2147483648", "--" };
    if (geteuid() == 0)
        command.insert(command.end(), { "/usr/bin/setpriv", "--bounding-set=-sys_resource", "--" });
    command.push_back(CONFINE_PROBE);
    command.insert(command.end(), args.begin(), args.end());
    return runChild("/usr/bin/prlimit", command, input);
}

} // namespace

TEST(Confinement, AMemoryLimitThatDoesNotTakeIsSaid)
{
#ifdef ZELTO_ADDRESS_SANITIZER
    GTEST_SKIP() << "no memory limit under the address sanitizer";
#endif
    struct Row {
        const char* limit;
        std::string err;
    };
    const Row rows[] = {
        { "1099511627776", "confine_probe: no memory limit: Operation not permitted\n" },
        { "1048576", "" },
        { "0", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.limit);
        const ChildResult result = runProbeUnderHardLimit({ row.limit, "100" }, "hello");
        EXPECT_EQ(0, result.exitCode);
        EXPECT_EQ("hello", result.out);
        EXPECT_EQ(row.err, result.err);
    }
}

TEST(Confinement, InputPastItsCapIsRefused)
{
    struct Row {
        std::string input;
        const char* cap;
        std::string out;
    };
    const std::string big(200000, 'x');
    const Row rows[] = {
        { "", "0", "" },
        { "abc", "3", "abc" },
        { "abcd", "3", "too much" },
        { big, "200000", big },
        { big, "199999", "too much" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.input.size()) + " bytes, cap " + row.cap);
        const ChildResult result = runChild(CONFINE_PROBE, { "0", row.cap }, row.input);
        EXPECT_EQ(0, result.exitCode);
        EXPECT_EQ(row.out, result.out);
        EXPECT_EQ("", result.err);
    }
}
