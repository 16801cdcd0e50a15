/*
 * Checks how program folders named libs_ plus a suffix are recognised, ordered, searched and first
 * copied. The name check and the comparison are tested on plain strings, the search and the copy
 * on real folders under a LauncherSandbox's root. The search is expected to bring the first two
 * together: it passes over names that take no part, reports folders whose library cannot serve,
 * and returns the others newest first.
 */
#include "LibsFolder.h"
#include "ProgramCopy.h"

#include "LauncherSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(LibsFolder, NamesThatTakePart)
{
    struct Row
    {
        const char* name;
        bool expected;
    };
    // Case does not matter, and something must follow the underscore. A .tmp ending rules a name
    // out, but libs_001.tmpx does not end that way and stays in.
    const Row rows[] = {
        {"libs_001", true},   {"LIBS_002", true},      {"Libs_beta", true},  {"libs_1000", true},
        {"libs_001.tmpx", true}, {"libs_", false},     {"libs", false},      {"libs001", false},
        {"xlibs_001", false}, {"libs_001.tmp", false}, {"libs_001.TMP", false}, {"temp", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, isLibsFolderName(row.name)) << row.name;
}

TEST(LibsFolder, NumbersCompareAsNumbersOtherNamesAsTextWithoutCase)
{
    struct Row
    {
        const char* newer;
        const char* older;
    };
    // As text, libs_9 would come after libs_010; as numbers 10 beats 9. A suffix that is no number
    // ranks above a number, so libs_beta is newer than libs_999.
    const Row rows[] = {
        {"libs_007", "libs_002"},  {"libs_1000", "libs_999"}, {"libs_010", "libs_9"},
        {"LIBS_003", "libs_002"},  {"libs_003", "LIBS_002"},  {"libs_beta", "libs_999"},
        {"libs_Beta", "libs_alpha"}, {"libs_beta", "libs_ALPHA"},
    };
    for (const Row& row : rows) {
        EXPECT_GT(compareLibsFolderNames(row.newer, row.older), 0) << row.newer << " " << row.older;
        EXPECT_LT(compareLibsFolderNames(row.older, row.newer), 0) << row.older << " " << row.newer;
    }
    EXPECT_EQ(0, compareLibsFolderNames("libs_005", "libs_005"));
    // One number written two ways still gets one order.
    EXPECT_NE(0, compareLibsFolderNames("libs_007", "libs_7"));
    EXPECT_EQ(-compareLibsFolderNames("libs_007", "libs_7"), compareLibsFolderNames("libs_7", "libs_007"));
}

TEST(LibsFolder, UsableFoldersNewestFirstAndWhyTheOthersAreNot)
{
    LauncherSandbox box;
    const std::string folder = box.root + "/installation";
    using L = LauncherSandbox;
    L::makeProgramFolder(folder + "/libs_002", L::WithMain);
    L::makeProgramFolder(folder + "/libs_1000", L::WithMain);
    L::makeProgramFolder(folder + "/libs_999", L::WithMain);
    L::makeProgramFolder(folder + "/libs_500", L::WithoutMain);
    L::makeProgramFolder(folder + "/libs_600", L::NoLibrary);
    // This folder and the next hold a good library, so their names alone keep them out, and
    // neither may appear among the rejected.
    L::makeProgramFolder(folder + "/libs_700.tmp", L::WithMain);
    L::makeProgramFolder(folder + "/other", L::WithMain);

    std::vector<RejectedFolder> rejected;
    const std::vector<std::string> usable = findLibsFolders(folder, rejected);
    EXPECT_EQ((std::vector<std::string>{folder + "/libs_1000", folder + "/libs_999", folder + "/libs_002"}),
              usable);
    // Fatal on a mismatch, because the checks below index both entries.
    ASSERT_EQ(2u, rejected.size());
    // Sorting by path keeps the test independent of the order in which rejections are reported.
    std::sort(rejected.begin(), rejected.end(),
              [](const RejectedFolder& a, const RejectedFolder& b) { return a.path < b.path; });
    EXPECT_EQ(folder + "/libs_500", rejected[0].path);
    EXPECT_EQ("libzelto.so: exports no main", rejected[0].reason);
    EXPECT_EQ(folder + "/libs_600", rejected[1].path);
    EXPECT_EQ("no libzelto.so", rejected[1].reason);

    std::vector<RejectedFolder> none;
    EXPECT_TRUE(findLibsFolders(box.root + "/missing", none).empty());
    EXPECT_TRUE(none.empty());
}

TEST(ProgramCopy, TheFirstCopyIsMadeOnceAndNeverOverAnExistingFolder)
{
    LauncherSandbox box;
    const std::string installation = box.root + "/installation";
    fs::create_directories(installation);
    std::string copied;
    std::string error;
    ASSERT_TRUE(copyProgramFolder(box.installedLibs, installation, copied, error)) << error;
    EXPECT_EQ(installation + "/libs_001", copied);
    EXPECT_TRUE(fs::exists(copied + "/libzelto.so"));
    // The .tmp name, which the search ignores, must not remain once the copy has succeeded.
    EXPECT_FALSE(fs::exists(installation + "/libs_001.tmp"));

    std::string again;
    // A second copy fails on the existing libs_001 instead of moving on to libs_002.
    EXPECT_FALSE(copyProgramFolder(box.installedLibs, installation, again, error));
    EXPECT_EQ(installation + "/libs_001 exists already", error);

    // A missing source fails and leaves nothing.
    const std::string other = box.root + "/other";
    fs::create_directories(other);
    EXPECT_FALSE(copyProgramFolder(box.root + "/missing", other, again, error));
    EXPECT_TRUE(fs::is_empty(other));
}
