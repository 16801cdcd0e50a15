#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

// Debian's Tokyo Cabinet yields at every 256th of its internal checks. Its
// own object's slots of sched_yield are bound to a return, whether the
// program was built with PIE or without it (where the program has a stub
// of its own at tcbdbget's name): its look-ups yield nowhere. Linked into
// the program, it has no object of its own and nothing is touched: its
// yields remain, and that is said once on standard error (a quiet outcome
// is not). The program's own calls always yield.
TEST(TokyoYield, OnlyTheLibrarysOwnSlotsAreRebound)
{
    const struct
    {
        const char* name;
        const char* probe;
        bool library;
    } rows[] = {
        { "built with PIE", TOKYO_YIELD_PROBE_PIE, true },
        { "built without PIE", TOKYO_YIELD_PROBE_NOPIE, true },
        { "Tokyo Cabinet linked in", TOKYO_YIELD_PROBE_STATIC, false },
    };
    std::string folder = (std::filesystem::temp_directory_path() / "tokyo-yield-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(folder.data()));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ChildResult result = runChild(row.probe, { folder });
        ASSERT_EQ(0, result.exitCode) << result.out << result.err;
        std::istringstream report(result.out);
        std::string library;
        int rebound = -1, failed = -1;
        long libraryYields = -1, ownYields = -1;
        report >> library >> rebound >> failed >> libraryYields >> ownYields;
        EXPECT_EQ(0, failed);
        EXPECT_EQ(3, ownYields);
        if (row.library) {
            EXPECT_NE(std::string::npos, library.find("libtokyocabinet")) << library;
            EXPECT_GE(rebound, 1);
            EXPECT_EQ(0, libraryYields);
            EXPECT_EQ("", result.err);
        } else {
            EXPECT_EQ("-", library);
            EXPECT_EQ(0, rebound);
            EXPECT_GT(libraryYields, 100);
            EXPECT_EQ("probe: Tokyo Cabinet's yields: no loaded object of its own (linked into the program?); its "
                      "calls of sched_yield still yield\n",
                      result.err);
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
