/*
 * Checks how the program's start-up switches are read, in two separate places.
 * CommandLine::parse() takes a list of arguments, ignores case and fills in flags, recovery
 * numbers and unknown arguments. shouldShowSplash() works on the raw argv and compares exactly, so
 * the two can differ on the same switch. Both tests are tables with one command line per row.
 */
#include "startup/CommandLine.h"
#include "startup/Splash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Skipping empty parts makes "" an empty list and not a list with one empty argument.
QStringList split(const char* text)
{
    return QString::fromUtf8(text).split(' ', Qt::SkipEmptyParts);
}

TEST(CommandLineTest, Switches)
{
    struct Row {
        const char* arguments;
        const char* flags;   // q h r n v i u m: quit hidden restart nocopy recover install uninstall impersonate
        std::vector<quint32> ids;
        int unknown;
    };
    // Parsing goes from left to right and order matters: /quit ends it but keeps what came before,
    // and numbers count as ids only after /recover, even with another switch in between.
    const Row rows[] = {
        { "", "", {}, 0 },
        { "/HIDDEN", "h", {}, 0 },
        { "/hidden /nocopy", "hn", {}, 0 },
        { "/Restart", "r", {}, 0 },
        { "/quit /hidden", "q", {}, 0 },                  // nothing is read after /quit
        { "/hidden /QUIT /install", "hq", {}, 0 },
        { "/install", "i", {}, 0 },
        { "/uninstall", "u", {}, 0 },
        { "/uninstall_impersonate", "m", {}, 0 },
        { "/recover 1234", "v", { 1234 }, 0 },
        { "/recover 0", "v", { 0 }, 0 },
        { "/recover", "v", {}, 0 },
        { "/hidden /recover 12 /nocopy 34", "hvn", { 12, 34 }, 0 },
        { "/recover abc", "v", { 0 }, 1 },                 // no number: reads as 0, and is reported
        { "1234 /recover", "v", {}, 1 },                   // before /recover a number is no id
        { "/bogus", "", {}, 1 },
        { "/crashdialog", "", {}, 1 },                     // internal switch, never read here
    };
    for (const Row& row : rows) {
        const CommandLine line = CommandLine::parse(split(row.arguments));
        const std::string flags = row.flags;
        // Flags are compared in both directions, so a row also fails when a switch it does not
        // list has been set.
        auto has = [&flags](char c) { return flags.find(c) != std::string::npos; };
        SCOPED_TRACE(row.arguments);
        EXPECT_EQ(line.quit, has('q'));
        EXPECT_EQ(line.hidden, has('h'));
        EXPECT_EQ(line.restart, has('r'));
        EXPECT_EQ(line.nocopy, has('n'));
        EXPECT_EQ(line.recover, has('v'));
        EXPECT_EQ(line.install, has('i'));
        EXPECT_EQ(line.uninstall, has('u'));
        EXPECT_EQ(line.uninstallImpersonate, has('m'));
        EXPECT_EQ(std::vector<quint32>(line.recoverIds.begin(), line.recoverIds.end()), row.ids);
        EXPECT_EQ(line.unknown.size(), row.unknown);
    }
}

TEST(SplashRuleTest, SwitchesThatForbidTheSplash)
{
    struct Row {
        std::vector<const char*> argv;
        bool shown;
    };
    // Any one of the forbidding switches is enough, wherever it stands. With no arguments at all
    // the splash is shown.
    const Row rows[] = {
        { { "zelto_loader" }, true },
        { { "zelto_loader", "/nocopy" }, true },
        { { "zelto_loader", "/HIDDEN" }, true },    // case-sensitive: the window starts hidden all the same
        { { "zelto_loader", "/hidden" }, false },
        { { "zelto_loader", "/nocopy", "/restart" }, false },
        { { "zelto_loader", "/recover", "77" }, false },
        { { "zelto_loader", "/install" }, false },
        { { "zelto_loader", "/uninstall" }, false },
        { { "zelto_loader", "/uninstall_impersonate" }, false },
        { { "zelto_loader", "/quit" }, false },
        { { "/quit" }, false },                      // the first argument counts too
        { { "zelto_loader", "/hidden2" }, true },    // whole arguments only
        { {}, true },
    };
    for (const Row& row : rows) {
        std::vector<char*> argv;
        for (const char* a : row.argv)
            argv.push_back(const_cast<char*>(a));
        // Ends the array with a null pointer, as main() receives it. The count passed below comes
        // from row.argv and so leaves it out.
        argv.push_back(nullptr);
        EXPECT_EQ(shouldShowSplash(static_cast<int>(row.argv.size()), argv.data()), row.shown)
            << (row.argv.empty() ? "" : row.argv.back());
    }
}

} // namespace
