// `cmake --install` lays out the program as the build tree does:
// bin/zelto_loader, bin/libs/..., and a menu entry that starts the launcher.
#include "ElfExports.h"

#include "ChildProcess.h"
#include "KeptFile.h"
#include "LauncherSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string runPathOf(const std::string& file)
{
    const ChildResult result = runChild("/usr/bin/readelf", {"-d", file});
    const std::string marker = "Library runpath: [";
    const size_t start = result.out.find(marker);
    if (start == std::string::npos)
        return "none";
    const size_t end = result.out.find(']', start);
    return result.out.substr(start + marker.size(), end - start - marker.size());
}

const std::string kManifest = std::string(ZELTO_BUILD_DIR) + "/install_manifest.txt";

// `cmake --install` of the build into `prefix`. The install writes the list
// of what it installed into the build tree, where the removal recipe reads
// the real install's list: the one found there is put back.
ChildResult installInto(const std::string& prefix)
{
    const KeptFile manifest(kManifest);
    return runChild(CMAKE_COMMAND, {"--install", ZELTO_BUILD_DIR, "--prefix", prefix});
}

// The regular files below a folder, each read whole.
std::map<std::string, std::string> filesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.is_symlink())
            files[entry.path().string()] = LauncherSandbox::readFile(entry.path().string());
    }
    return files;
}

// The names of the switches the tests set through the environment, as the
// sources read them: the strings "ZELTO_..." of the build tree's hooks
// (app/platform/TestHooks.cpp) and of the code built only with
// ZELTO_TEST_SWITCHES (up to its #else, the installed side).
std::set<std::string> testSwitches()
{
    const std::string source = ZELTO_SOURCE_DIR;
    const std::regex quoted("\"(ZELTO_[A-Z0-9_]+)\"");
    std::set<std::string> names;
    const auto collect = [&](const std::string& text) {
        for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it)
            names.insert((*it)[1]);
    };
    collect(LauncherSandbox::readFile(source + "/app/platform/TestHooks.cpp"));
    for (const char* folder : {"app", "common", "engine", "launcher", "standins", "wordcapture"}) {
        for (const auto& entry : fs::recursive_directory_iterator(source + "/" + folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            std::istringstream lines(LauncherSandbox::readFile(entry.path().string()));
            int depth = 0;  // of #if blocks inside a switches block
            bool inside = false;
            for (std::string line; std::getline(lines, line);) {
                const std::string directive = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
                if (!inside) {
                    inside = directive.rfind("#ifdef ZELTO_TEST_SWITCHES", 0) == 0
                          || directive.rfind("#if defined(ZELTO_TEST_SWITCHES)", 0) == 0;
                    depth = 0;
                    continue;
                }
                if (directive.rfind("#if", 0) == 0)
                    ++depth;
                else if (directive.rfind("#endif", 0) == 0 && depth > 0)
                    --depth;
                else if (depth == 0 && (directive.rfind("#endif", 0) == 0 || directive.rfind("#else", 0) == 0
                                        || directive.rfind("#elif", 0) == 0))
                    inside = false;
                else
                    collect(line);
            }
        }
    }
    return names;
}

} // namespace

TEST(InstallLayout, TheInstalledTreeMatchesTheBuildTree)
{
    LauncherSandbox box;
    const std::string prefix = box.root + "/pre fix";
    const ChildResult install = installInto(prefix);
    ASSERT_EQ(0, install.exitCode) << install.out << install.err;

    const std::string bin = prefix + "/bin";
    EXPECT_TRUE(fs::is_regular_file(bin + "/zelto_loader"));
    for (const char* library : {"libzelto.so", "libZeltoQVE.so", "libzelto_tokyocabinet.so", "libCaptureBridge.so"}) {
        const std::string path = bin + "/libs/" + library;
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        EXPECT_TRUE(fs::exists(std::string(ZELTO_PROGRAM_DIR) + "/" + library)) << "built in the same place";
        // No folder of the build tree, no empty entry (the current directory).
        EXPECT_EQ("$ORIGIN", runPathOf(path)) << library;
    }
    EXPECT_EQ("$ORIGIN:$ORIGIN/libs", runPathOf(bin + "/zelto_loader"));
    std::string reason;
    EXPECT_EQ(ElfExports::Exported, ElfExports::findFunction(bin + "/libs/libzelto.so", "main", reason)) << reason;
    for (const auto& entry : fs::recursive_directory_iterator(bin + "/libs"))
        EXPECT_NE(".log", entry.path().extension().string()) << entry.path();

    const std::string desktop = LauncherSandbox::readFile(prefix + "/share/applications/zelto.desktop");
    EXPECT_EQ(0u, desktop.find("[Desktop Entry]\n")) << desktop;
    EXPECT_NE(std::string::npos, desktop.find("\nType=Application\n")) << desktop;
    EXPECT_NE(std::string::npos, desktop.find("\nExec=\"" + bin + "/zelto_loader\"\n")) << desktop;
    // Its icon, in the hicolor theme at the usual sizes and as a drawing.
    EXPECT_NE(std::string::npos, desktop.find("\nIcon=zelto\n")) << desktop;
    const std::string icons = prefix + "/share/icons/hicolor/";
    EXPECT_TRUE(fs::is_regular_file(icons + "scalable/apps/zelto.svg"));
    for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"})
        EXPECT_TRUE(fs::is_regular_file(icons + size + "/apps/zelto.png")) << size;

    // The sample dictionary folder goes with the program, as its contents
    // and as their archive: the installed `/install` brings back, whole, what
    // its `/uninstall` removed.
    ASSERT_TRUE(fs::is_regular_file(bin + "/contents.zip"));
    const std::map<std::string, std::string> contents = filesBelow(bin + "/contents");
    ASSERT_TRUE(contents.count(bin + "/contents/dictionaries.cfg"));
    const ChildResult uninstall = runChild(bin + "/zelto_loader", {"/uninstall"});
    ASSERT_EQ(0, uninstall.exitCode) << uninstall.out << uninstall.err;
    EXPECT_FALSE(fs::exists(bin + "/contents"));
    const ChildResult again = runChild(bin + "/zelto_loader", {"/install"});
    ASSERT_EQ(0, again.exitCode) << again.out << again.err;
    EXPECT_TRUE(contents == filesBelow(bin + "/contents")) << "not the installed contents";
}

// A successful /install of the installed tree says nothing: not on standard
// error (no model of the contents it is about to unpack, no folder it will
// not try, no display it does not need) and not in the engine's log. Run as
// a maintenance job is, from a terminal with no display.
TEST(InstallLayout, ASuccessfulInstallSaysNothing)
{
    LauncherSandbox box;
    const std::string prefix = box.root + "/prefix";
    const ChildResult install = installInto(prefix);
    ASSERT_EQ(0, install.exitCode) << install.out << install.err;
    const std::string bin = prefix + "/bin";
    // A session's private runtime folder, as a terminal has.
    const std::string runtime = box.root + "/runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const auto noDisplay = [runtime] {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            unsetenv(name);
        return setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1) == 0;
    };
    const std::string engineLog = box.dataHome + "/Orvantis/Zelto/liborvantis_dict.log";
    // On a fresh home with the contents in place, then with them removed
    // (as /uninstall leaves them), and once more over what it unpacked.
    const struct {
        const char* name;
        bool removeContentsFirst;
    } rows[] = {{"fresh home", false}, {"contents removed", true}, {"again", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.removeContentsFirst) {
            const ChildResult uninstall = runChild(bin + "/zelto_loader", {"/uninstall"}, "", noDisplay);
            ASSERT_EQ(0, uninstall.exitCode) << uninstall.out << uninstall.err;
            ASSERT_FALSE(fs::exists(bin + "/contents"));
        }
        std::error_code ignored;
        fs::remove(engineLog, ignored);
        const ChildResult again = runChild(bin + "/zelto_loader", {"/install"}, "", noDisplay);
        ASSERT_EQ(0, again.exitCode) << again.out << again.err;
        ASSERT_TRUE(fs::is_regular_file(bin + "/contents/dictionaries.cfg"));
        EXPECT_EQ("", again.err);
        EXPECT_EQ(std::string::npos, LauncherSandbox::readFile(engineLog).find("*** ERROR ***"))
            << LauncherSandbox::readFile(engineLog);
    }
}

// The build tree's program has the switches the tests set through the
// environment; no installed file reads or names one.
TEST(InstallLayout, TheInstalledProgramHasNoTestHooks)
{
    LauncherSandbox box;
    const std::string prefix = box.root + "/prefix";
    const ChildResult install = installInto(prefix);
    ASSERT_EQ(0, install.exitCode) << install.out << install.err;

    const std::map<std::string, std::string> built = filesBelow(ZELTO_PROGRAM_DIR);
    const std::map<std::string, std::string> installed = filesBelow(prefix);
    ASSERT_TRUE(installed.count(prefix + "/bin/libs/libzelto.so"));
    const std::set<std::string> switches = testSwitches();
    ASSERT_FALSE(switches.empty());
    for (const std::string& name : switches) {
        SCOPED_TRACE(name);
        bool inBuildTree = false;
        for (const auto& [path, bytes] : built)
            inBuildTree = inBuildTree || bytes.find(name) != std::string::npos;
        EXPECT_TRUE(inBuildTree) << "no file of the build tree's program names it";
        for (const auto& [path, bytes] : installed)
            EXPECT_EQ(std::string::npos, bytes.find(name)) << path;
    }
    std::string reason;
    EXPECT_EQ(ElfExports::Exported, ElfExports::findFunction(prefix + "/bin/libs/libzelto.so", "main", reason)) << reason;
}

// Each file is installed once, by name: nothing else left in the build
// tree's program folder goes with it.
TEST(InstallLayout, EachFileIsInstalledOnceByName)
{
    LauncherSandbox box;
    const std::string prefix = box.root + "/prefix";
    const std::string stray = std::string(ZELTO_PROGRAM_DIR) + "/stray-" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream(stray) << "left behind\n";
    }
    const ChildResult install = installInto(prefix);
    std::error_code ignored;
    fs::remove(stray, ignored);
    ASSERT_EQ(0, install.exitCode) << install.out << install.err;

    EXPECT_FALSE(fs::exists(prefix + "/bin/libs/" + fs::path(stray).filename().string()));
    // cmake names each file it copies or finds up to date on a line of its own.
    std::map<std::string, int> named;
    std::istringstream lines(install.out);
    for (std::string line; std::getline(lines, line);) {
        for (const std::string marker : {"-- Installing: ", "-- Up-to-date: "}) {
            if (line.rfind(marker, 0) == 0)
                ++named[line.substr(marker.size())];
        }
    }
    EXPECT_FALSE(named.empty()) << install.out;
    for (const auto& [path, count] : named)
        EXPECT_EQ(1, count) << path;
}

// The removal recipe reads the list of the real install from the build
// tree, where every install writes one: an install made by a test leaves
// the list it found, or none when there was none.
TEST(InstallLayout, AnInstallOfATestLeavesTheBuildsManifestAsItWas)
{
    const KeptFile realOne(kManifest);
    const struct
    {
        const char* name;
        bool present;
        std::string bytes;
    } rows[] = {
        {"none", false, ""},
        {"the real install's", true, "/opt/zelto/bin/zelto_loader\n/opt/zelto/bin/libs/libzelto.so"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::error_code ignored;
        fs::remove(kManifest, ignored);
        if (row.present)
            std::ofstream(kManifest, std::ios::binary) << row.bytes;
        LauncherSandbox box;
        const ChildResult install = installInto(box.root + "/prefix");
        ASSERT_EQ(0, install.exitCode) << install.out << install.err;
        EXPECT_TRUE(fs::exists(box.root + "/prefix/bin/zelto_loader"));
        ASSERT_EQ(row.present, fs::exists(kManifest));
        if (row.present) {
            EXPECT_EQ(row.bytes, LauncherSandbox::readFile(kManifest));
        }
    }
}
