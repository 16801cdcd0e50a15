/*
 * Checks the include rules in two ways: against the real project, whose build file supplies the
 * floors in each test, and against small trees written to the temporary folder. The scratch trees
 * hold files at chosen paths with one include of interest, so a test can say exactly which breach
 * should come back. Because the floors come from the project, the expected tables here must change
 * along with its floors.
 */
#include "IncludeRules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty text, not an error; the rules built from it then have
// no floors.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

IncludeRules projectRules()
{
    return IncludeRules::fromBuildFile(readText(fs::path(ZELTO_SOURCE_DIR) / "app" / "CMakeLists.txt"));
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A folder of its own below the system's temporary folder, removed after.
class ScratchTree
{
public:
    // The random number in the name keeps runs at the same time from sharing a folder, since
    // create_directories accepts one that exists.
    ScratchTree()
    {
        std::random_device seed;
        root = fs::temp_directory_path() / ("include-rules-" + std::to_string(seed()));
        fs::create_directories(root);
    }
    // Runs also when a failed ASSERT leaves the test early, so the folder doesn't stay behind.
    ~ScratchTree() { fs::remove_all(root); }

    void write(const std::string& relativePath, const std::string& text) const
    {
        const fs::path path = root / relativePath;
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before breaches reads it.
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path root;
};

TEST(IncludeRules, FloorsAndFormsAreThoseOfTheApplicationsBuild)
{
    const IncludeRules rules = projectRules();
    // Stops here when the build file gave no floors; otherwise each row below would fail for the
    // same cause.
    ASSERT_TRUE(rules.hasFloors());
    // Floors count from 0 in the order of the build file's calls. The rows with -1 are folders
    // that no floor names, and those must not have forms either.
    const struct {
        const char* folder;
        int floor;
        bool forms;
    } rows[] = {
        {"log", 0, false},      {"platform", 0, false}, {"desktop", 0, false},
        {"core", 1, false},     {"services", 2, false}, {"offline", 2, false},
        {"capture", 2, false},  {"pageguard", 3, false}, {"dialogs", 4, true},
        {"mainwindow", 4, true}, {"startup", 5, false}, {"forms", -1, false},
        {"support", -1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        EXPECT_EQ(rules.floorOf(row.folder), row.floor);
        EXPECT_EQ(rules.hasForms(row.folder), row.forms);
    }
}

TEST(IncludeRules, TheProjectsSourcesKeepThem)
{
    // Walks the whole source tree, so a new breach anywhere in it fails this test, and the message
    // lists each one with its path and line.
    const std::vector<std::string> found = projectRules().breaches(ZELTO_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << joined(found);
}

TEST(IncludeRules, EachBreachIsFoundAndNothingElse)
{
    const IncludeRules rules = projectRules();
    // The path decides the floor and the line is what gets judged. "app/offline/Updater.cpp" is on
    // floor 2 and "dialogs" on 4, so its include is a breach; "tools/dictbuilder/Main.cpp" is on
    // no floor, so it may include "core/Settings.h".
    const struct {
        const char* path;
        const char* line;
        const char* why;  // null: allowed
    } rows[] = {
        {"app/core/Settings.cpp", "#include \"../services/SoapNamespaces.h\"", "climbs out of its folder"},
        {"app/core/Settings.cpp", "#include \"ui_AboutWindow.h\"", "includes a form off the forms' floor"},
        {"app/offline/Updater.cpp", "#include \"dialogs/MessageWindow.h\"", "includes a higher floor"},
        {"app/startup/Splash.cpp", "  #  include <ui_MainWindow.h>", "includes a form off the forms' floor"},
        {"app/log/AppLog.h", "#include \"core/Settings.h\"", "includes a higher floor"},
        {"tests/app/core/SettingsTest.cpp", "#include \"services/Analytics.h\"", "includes a higher floor"},
        {"tests/app/core/GuiTest.cpp", "#include \"dialogs/MessageWindow.h\"", "includes a higher floor"},
        {"tests/app/services/FormTest.cpp", "#include \"ui_MainWindow.h\"", "includes a form off the forms' floor"},
        {"tests/wordcapture/hooks/HooksTest.cpp", "#include \"../../support/X11Session.h\"", "climbs out of its folder"},
        {"engine/search/Search.cpp", "#include <..\\storage\\Store.h>", "climbs out of its folder"},
        {"app/dialogs/AboutWindow.cpp", "#include \"ui_AboutWindow.h\"", nullptr},
        {"app/dialogs/ResultsWindow.cpp", "#include \"mainwindow/QZeltoWebView.h\"", nullptr},
        {"app/mainwindow/MainWindow.cpp", "#include \"startup/TestHooks.h\"", "includes a higher floor"},
        {"app/startup/ZeltoMain.cpp", "#include \"mainwindow/MainWindow.h\"", nullptr},
        {"app/services/Analytics.cpp", "#include \"core/Settings.h\"", nullptr},
        {"tests/app/mainwindow/FormTest.cpp", "#include \"ui_MainWindow.h\"", nullptr},
        {"tests/app/core/SettingsTest.cpp", "#include \"SettingsTestSupport.h\"", nullptr},
        {"tests/app/core/SettingsTest.cpp", "#include \"log/AppLog.h\"", nullptr},
        {"tools/dictbuilder/Main.cpp", "#include \"core/Settings.h\"", nullptr},
        {"engine/search/Search.cpp", "#include \"a..b.h\"", nullptr},
        {"app/core/Notes.txt", "#include \"../services/SoapNamespaces.h\"", nullptr},
        {"app/core/Settings.cpp", "// #include \"../services/SoapNamespaces.h\"", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.path) + ": " + row.line);
        // A new tree for each row, so files of earlier rows can't add breaches to this one.
        ScratchTree tree;
        tree.write(row.path, std::string("// first line\n") + row.line + "\n");
        const std::vector<std::string> found = rules.breaches(tree.root.string());
        if (!row.why) {
            EXPECT_TRUE(found.empty()) << joined(found);
            // An allowed row has no reason to compare and no found[0] to read.
            continue;
        }
        // Must be an ASSERT, as the next line reads found[0]; a wrong count ends the test,
        // including the rows still to come.
        ASSERT_EQ(found.size(), 1u) << joined(found);
        // rfind with position 0 can match only at the start, so this tests the prefix, such as
        // "app/log/AppLog.h:2: includes a higher floor: ", and leaves the included path after it
        // open.
        EXPECT_EQ(found[0].rfind(std::string(row.path) + ":2: " + row.why + ": ", 0), 0u) << found[0];
    }
}

TEST(IncludeRules, BuildTreesAndHiddenFoldersAreNotSources)
{
    const IncludeRules rules = projectRules();
    ScratchTree tree;
    const std::string climbing = "#include \"../services/SoapNamespaces.h\"\n";
    // An empty file is enough, since its presence alone marks a build tree.
    tree.write("build-asan/CMakeCache.txt", "");
    tree.write("build-asan/app/core/Settings.cpp", climbing);
    tree.write(".git/app/core/Settings.cpp", climbing);
    EXPECT_TRUE(rules.breaches(tree.root.string()).empty());
    // The same text in a plain folder is reported, which shows that the silence before came from
    // the folders passed over and not from the text. The count stays at 1 with the other two
    // copies still in place.
    tree.write("app/core/Settings.cpp", climbing);
    EXPECT_EQ(rules.breaches(tree.root.string()).size(), 1u);
}

} // namespace
