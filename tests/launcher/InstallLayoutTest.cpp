// `cmake --install` lays out the program as the build tree does:
// bin/zelto_loader, bin/libs/..., and a menu entry that starts the launcher.
#include "ElfExports.h"

#include "ChildProcess.h"
#include "LauncherSandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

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

} // namespace

TEST(InstallLayout, TheInstalledTreeMatchesTheBuildTree)
{
    LauncherSandbox box;
    const std::string prefix = box.root + "/pre fix";
    // The install writes the list of what it installed into the build tree:
    // one that was not there before goes again.
    const std::string manifest = std::string(ZELTO_BUILD_DIR) + "/install_manifest.txt";
    const bool hadManifest = fs::exists(manifest);
    const ChildResult install = runChild(CMAKE_COMMAND, {"--install", ZELTO_BUILD_DIR, "--prefix", prefix});
    if (!hadManifest) {
        std::error_code ignored;
        fs::remove(manifest, ignored);
    }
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

    // The sample dictionary folder goes with the program, as its contents.
    EXPECT_TRUE(fs::is_regular_file(bin + "/contents/dictionaries.cfg"));
}

// The build tree's program has the hooks the process tests set through the
// environment; the installed one neither has them nor names them.
TEST(InstallLayout, TheInstalledProgramHasNoTestHooks)
{
    LauncherSandbox box;
    const std::string prefix = box.root + "/prefix";
    const std::string manifest = std::string(ZELTO_BUILD_DIR) + "/install_manifest.txt";
    const bool hadManifest = fs::exists(manifest);
    const ChildResult install = runChild(CMAKE_COMMAND, {"--install", ZELTO_BUILD_DIR, "--prefix", prefix});
    if (!hadManifest) {
        std::error_code ignored;
        fs::remove(manifest, ignored);
    }
    ASSERT_EQ(0, install.exitCode) << install.out << install.err;

    const std::string built = LauncherSandbox::readFile(std::string(ZELTO_PROGRAM_DIR) + "/libzelto.so");
    const std::string installed = LauncherSandbox::readFile(prefix + "/bin/libs/libzelto.so");
    ASSERT_FALSE(installed.empty());
    for (const char* marker : {"ZELTO_TEST_CRASH", "ZELTO_TEST_EXIT_CODE", "ZELTO_DEVELOPER_CA"}) {
        EXPECT_NE(std::string::npos, built.find(marker)) << marker;
        EXPECT_EQ(std::string::npos, installed.find(marker)) << marker;
    }
    std::string reason;
    EXPECT_EQ(ElfExports::Exported, ElfExports::findFunction(prefix + "/bin/libs/libzelto.so", "main", reason)) << reason;
}
