/*
 * Checks how the launcher looks for switches in its command line and how it builds the argument
 * list it passes on. The tests hand argc and argv to free functions, with Arguments turning a list
 * of words into that form. The no-copy switch is found even inside a longer word, the others only
 * as whole words, and the program's own path never counts.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// argv as the system hands it over, from a list of words.
struct Arguments
{
    explicit Arguments(std::vector<std::string> words) : words(std::move(words))
    {
        // this->words is needed: the parameter of the same name hides the member and has already
        // been moved from. An empty word still gives a valid pointer, to its terminating NUL.
        for (std::string& word : this->words)
            pointers.push_back(&word[0]);
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words.size()); }
    char** argv() { return pointers.data(); }

    std::vector<std::string> words;
    // These point into the strings of words, so words must not change after construction, and a
    // copy of the struct would still point into the original.
    std::vector<char*> pointers;
};

} // namespace

TEST(CommandLine, NoCopyIsFoundInAnyCaseAndInsideOtherWords)
{
    struct Row
    {
        std::vector<std::string> words;
        bool expected;
    };
    // The slash is part of the match, so "nocopy" alone fails. The path in the last row does
    // contain "/nocopy", and would give true if the search began at argv[0].
    const Row rows[] = {
        {{"zelto_loader"}, false},
        {{"zelto_loader", "/nocopy"}, true},
        {{"zelto_loader", "/NOCOPY"}, true},
        {{"zelto_loader", "/NoCoPy"}, true},
        {{"zelto_loader", "a", "--/nocopy--"}, true},
        {{"zelto_loader", "\"/nocopy\""}, true},
        {{"zelto_loader", "/no copy"}, false},
        {{"zelto_loader", "nocopy"}, false},
        {{"zelto_loader", "/nocop"}, false},
        {{"zelto_loader", "/restart"}, false},
        // The program's own path is not part of the command line.
        {{"/opt/nocopy/zelto_loader"}, false},
    };
    for (const Row& row : rows) {
        Arguments arguments(row.words);
        EXPECT_EQ(row.expected, hasNoCopySwitch(arguments.argc(), arguments.argv()))
            << row.words.back();
    }
}

TEST(CommandLine, TheLauncherPathReplacesTheFirstArgumentAndTheRestPassesUntouched)
{
    Arguments arguments({"zelto", "/crashdialog", "123", "", "with blank", "ünïcödé", "\"quoted\""});
    std::string storage;
    const std::vector<char*> argv = buildArgv("/opt/zelto/bin/zelto_loader", arguments.argc(),
                                              arguments.argv(), storage);
    // Seven words, the first of them replaced, plus the closing null make 8.
    ASSERT_EQ(8u, argv.size());
    EXPECT_STREQ("/opt/zelto/bin/zelto_loader", argv[0]);
    // EXPECT_EQ on char pointers compares addresses, where EXPECT_STREQ above compares text.
    for (size_t i = 1; i < 7; ++i)
        EXPECT_EQ(arguments.pointers[i], argv[i]) << "the same strings, not copies";
    EXPECT_EQ(nullptr, argv[7]);

    std::string alone;
    // With no arguments there is no first one to replace, yet the result still holds the path and
    // the closing null.
    const std::vector<char*> only = buildArgv("/x/zelto_loader", 0, nullptr, alone);
    ASSERT_EQ(2u, only.size());
    EXPECT_STREQ("/x/zelto_loader", only[0]);
    EXPECT_EQ(nullptr, only[1]);
}

// A start that shows no window of its own tries no folder; only whole
// words count, in any case.
TEST(CommandLine, StartsThatShowNoWindowOfTheirOwnAreFound)
{
    struct Row
    {
        std::vector<std::string> words;
        bool noTrial;
        bool restart;
    };
    // "x/hidden" would match if parts of words counted, as they do for the no-copy switch. A
    // restart is reported on its own and does not turn the trial off.
    const Row rows[] = {
        {{"zelto_loader"}, false, false},
        {{"zelto_loader", "/hidden"}, true, false},
        {{"zelto_loader", "/Hidden"}, true, false},
        {{"zelto_loader", "/quit"}, true, false},
        {{"zelto_loader", "/install"}, true, false},
        {{"zelto_loader", "/uninstall"}, true, false},
        {{"zelto_loader", "/UNINSTALL_IMPERSONATE"}, true, false},
        {{"zelto_loader", "x/hidden"}, false, false},
        {{"zelto_loader", "/restart"}, false, true},
        {{"zelto_loader", "/nocopy", "/RESTART"}, false, true},
        {{"/opt/hidden/zelto_loader"}, false, false},
    };
    for (const Row& row : rows) {
        Arguments arguments(row.words);
        SCOPED_TRACE(row.words.back());
        EXPECT_EQ(row.noTrial, hasNoTrialSwitch(arguments.argc(), arguments.argv()));
        EXPECT_EQ(row.restart, hasRestartSwitch(arguments.argc(), arguments.argv()));
    }
}
