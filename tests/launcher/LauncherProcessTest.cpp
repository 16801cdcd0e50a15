// The launcher as a user starts it: a child process in a sandbox with an
// installed program and fake application libraries that record what they
// received and which of them were loaded.
#include "LauncherSandbox.h"

#include "EnvironmentValue.h"
#include "NoExecMount.h"
#include "Sanitizers.h"
#include "WaitUntil.h"
#include "X11Session.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <csignal>
#include <unistd.h>

#include <ctime>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string kId = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
const std::string kLibrary = "/libzelto.so";

std::set<std::string> entries(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator();
         it.increment(error))
        names.insert(it->path().filename().string());
    return names;
}

// A proven folder (libs_001) and a newer one on trial (libs_002), as an
// update leaves them.
struct TrialFolders
{
    std::string installation;
    std::string previous;
    std::string trial;
};

TrialFolders makeTrialFolders(LauncherSandbox& box, LauncherSandbox::Library trialLibrary)
{
    box.storeId(kId);
    const std::string installation = box.installationFolder(kId);
    TrialFolders folders{installation, installation + "/libs_001", installation + "/libs_002"};
    LauncherSandbox::makeProgramFolder(folders.previous, LauncherSandbox::WithMain);
    LauncherSandbox::writeFile(folders.previous + "/.started", "");
    LauncherSandbox::makeProgramFolder(folders.trial, trialLibrary);
    return folders;
}

// Ends the running instance the fake program made (its pid in `pidFile`).
void endInstance(const std::string& pidFile)
{
    const pid_t pid = static_cast<pid_t>(std::atol(LauncherSandbox::readFile(pidFile).c_str()));
    if (pid > 0) {
        kill(pid, SIGKILL);
        // Not our child: gone once kill() finds nothing.
        waitUntil([pid] { return waitpid(pid, nullptr, WNOHANG) == pid || kill(pid, 0) != 0; }, 30000);
    }
    fs::remove(pidFile);
}

mode_t modeOf(const std::string& path)
{
    struct stat status{};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

} // namespace

TEST(LauncherProcess, FirstStartCreatesTheIdentifierCopiesTheProgramAndRunsTheCopy)
{
    LauncherSandbox box;
    fs::create_directories(box.installedLibs + "/side.by.side");
    LauncherSandbox::writeFile(box.installedLibs + "/side.by.side/data.txt", "inner file\n");
    fs::create_symlink("libzelto.so", box.installedLibs + "/link.so");

    const std::vector<std::string> args = {"hello world", "/crashdialog", "4242", "/recover", "17",
                                           "/restart", "ñandú \"quoted\"", ""};
    const ChildResult result = box.run(args);
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ("", result.err);

    const std::string id = box.storedId();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
        << id;
    const std::string installation = box.installationFolder(id);
    const std::string copy = installation + "/libs_001";
    EXPECT_EQ((std::set<std::string>{"libs_001"}), entries(installation));
    // The program's files, and the records of its start: its window, then
    // an ordinary end, which proves it (its record became the proof).
    EXPECT_EQ((std::set<std::string>{"libzelto.so", "link.so", "side.by.side", ".start_window", ".started"}),
              entries(copy));
    EXPECT_EQ("inner file\n", LauncherSandbox::readFile(copy + "/side.by.side/data.txt"));
    EXPECT_TRUE(fs::is_symlink(copy + "/link.so"));
    EXPECT_EQ("libzelto.so", fs::read_symlink(copy + "/link.so").string());
    for (const std::string& folder : {box.dataHome + "/Orvantis", box.dataHome + "/Orvantis/Zelto", installation,
                                      copy, copy + "/side.by.side"})
        EXPECT_EQ(0700u, modeOf(folder)) << folder;

    const LauncherSandbox::Record record = box.record();
    ASSERT_TRUE(record.ran);
    EXPECT_EQ(copy, record.cwd);
    EXPECT_EQ(copy + kLibrary, record.library);
    std::vector<std::string> expected = {box.launcher};
    expected.insert(expected.end(), args.begin(), args.end());
    EXPECT_EQ(expected, record.argv);
    EXPECT_TRUE(record.nullTerminated);
    // A new folder is loaded in a child first, then for good.
    EXPECT_EQ((std::vector<std::string>{copy + kLibrary, copy + kLibrary}), box.loaded());

    // The next start finds the same identifier and copy, proven: loaded once.
    const ChildResult again = box.run();
    EXPECT_EQ(0, again.exitCode);
    EXPECT_EQ("", again.err);
    EXPECT_EQ(id, box.storedId());
    EXPECT_EQ((std::set<std::string>{"libs_001"}), entries(installation));
    EXPECT_EQ(copy + kLibrary, box.record().library);
    EXPECT_EQ(std::vector<std::string>{copy + kLibrary}, box.loaded());
}

// A hive the launcher cannot read (not JSON, or nested past the JSON
// reader's depth limit) is set aside beside itself with its bytes, and the
// start goes on with a new hive and a new identifier.
TEST(LauncherProcess, StartsWithAnUnreadableHiveSetAside)
{
    const std::string rows[] = {
        "{not json",
        std::string(1001, '[') + std::string(1001, ']'),
    };
    for (const std::string& hive : rows) {
        SCOPED_TRACE(hive.substr(0, 20));
        LauncherSandbox box;
        box.writeRegistry(hive);

        const ChildResult result = box.run();
        EXPECT_EQ(0, result.exitCode) << result.err;
        EXPECT_NE(std::string::npos, result.err.find("set aside")) << result.err;
        const std::string id = box.storedId();
        EXPECT_FALSE(id.empty());
        EXPECT_EQ(box.installationFolder(id) + "/libs_001" + kLibrary, box.record().library);

        std::vector<std::string> aside;
        for (const std::string& name : entries(box.registryDir)) {
            if (name.rfind("current_user.json.broken-", 0) == 0)
                aside.push_back(name);
        }
        ASSERT_EQ(1u, aside.size());
        EXPECT_EQ(hive, LauncherSandbox::readFile(box.registryDir + "/" + aside.front()));

        // The next start keeps the new hive and its identifier.
        const ChildResult again = box.run();
        EXPECT_EQ(0, again.exitCode);
        EXPECT_EQ("", again.err);
        EXPECT_EQ(id, box.storedId());
    }
}

// The newest folder whose library exports main runs; nothing of any other
// candidate is loaded, so none of their constructors runs.
TEST(LauncherProcess, RunsTheNewestUsableFolderAndLoadsNothingElse)
{
    using L = LauncherSandbox;
    struct Folder
    {
        const char* name;
        L::Library library;
    };
    struct Row
    {
        std::vector<Folder> folders;
        const char* expected;  // folder name, or "" for the installed program
    };
    const Row rows[] = {
        {{{"libs_002", L::WithMain}, {"libs_007", L::WithMain}}, "libs_007"},
        {{{"libs_999", L::WithMain}, {"libs_1000", L::WithMain}}, "libs_1000"},
        {{{"libs_009", L::WithMain}, {"LIBS_010", L::WithMain}}, "LIBS_010"},
        {{{"libs_999", L::WithMain}, {"libs_beta", L::WithMain}}, "libs_beta"},
        {{{"libs_002", L::WithMain}, {"libs_007", L::WithoutMain}}, "libs_002"},
        {{{"libs_002", L::WithMain}, {"libs_007", L::NeedsMissing}}, "libs_002"},
        // Every kind of damaged or foreign folder, and an unfinished copy.
        {{{"libs_002", L::WithMain},
          {"libs_003", L::NoLibrary},
          {"libs_004", L::Empty},
          {"libs_005", L::Truncated},
          {"libs_006", L::Garbage},
          {"libs_007", L::HiddenMain},
          {"libs_008", L::MainObject},
          {"libs_009", L::LibraryFolder},
          {"libs_010", L::Fifo},
          {"libs_011", L::NotAFolder},
          {"libs_012", L::WithoutMain},
          {"libs_013.tmp", L::WithMain}},
         "libs_002"},
        // Folders exist, none is usable, libs_001 among them: no new copy.
        {{{"libs_001", L::WithoutMain}, {"libs_002", L::Truncated}}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        LauncherSandbox box;
        box.storeId(kId);
        const std::string installation = box.installationFolder(kId);
        std::set<std::string> names;
        for (const Folder& folder : row.folders) {
            L::makeProgramFolder(installation + "/" + folder.name, folder.library);
            names.insert(folder.name);
        }
        const ChildResult result = box.run();
        EXPECT_EQ(0, result.exitCode) << result.err;
        const std::string chosen = *row.expected ? installation + "/" + row.expected : box.installedLibs;
        const L::Record record = box.record();
        EXPECT_EQ(chosen, record.cwd);
        EXPECT_EQ(chosen + kLibrary, record.library);
        // A per-user folder on trial is loaded in a child first.
        const std::vector<std::string> loaded =
            *row.expected ? std::vector<std::string>{chosen + kLibrary, chosen + kLibrary}
                          : std::vector<std::string>{chosen + kLibrary};
        EXPECT_EQ(loaded, box.loaded());
        // A new folder that could not load is remembered beside them.
        std::set<std::string> left = entries(installation);
        left.erase("refused_version");
        left.erase("start_failed_notice");
        EXPECT_EQ(names, left) << "the folders are left as they were";
        for (const Folder& folder : row.folders) {
            const std::string path = installation + "/" + folder.name;
            const bool candidate = std::string(folder.name).find(".tmp") == std::string::npos
                && folder.library != L::NotAFolder;
            const bool usable = folder.library == L::WithMain;
            if (candidate && !usable) {
                EXPECT_NE(std::string::npos, result.err.find("skipping " + path + ": ")) << result.err;
            }
        }
    }
}

TEST(LauncherProcess, NoCopyInAnyCaseRunsTheInstalledProgram)
{
    const char* const switches[] = {"/nocopy", "/NOCOPY", "/NoCopy", "x/nOcOpYy"};
    for (const char* flag : switches) {
        SCOPED_TRACE(flag);
        LauncherSandbox box;
        const ChildResult result = box.run({"first", flag, "last"});
        EXPECT_EQ(0, result.exitCode);
        EXPECT_EQ("", result.err);
        const LauncherSandbox::Record record = box.record();
        EXPECT_EQ(box.installedLibs, record.cwd);
        EXPECT_EQ((std::vector<std::string>{box.launcher, "first", flag, "last"}), record.argv);
        // The identifier is still made; no program folder is looked at or made.
        EXPECT_FALSE(box.storedId().empty());
        EXPECT_FALSE(fs::exists(box.installationFolder(box.storedId())));
    }
    // A newer per-user folder does not matter either.
    LauncherSandbox box;
    box.storeId(kId);
    LauncherSandbox::makeProgramFolder(box.installationFolder(kId) + "/libs_005", LauncherSandbox::WithMain);
    EXPECT_EQ(0, box.run({"/NoCopy"}).exitCode);
    EXPECT_EQ(box.installedLibs + kLibrary, box.record().library);
    EXPECT_EQ(std::vector<std::string>{box.installedLibs + kLibrary}, box.loaded());
}

// An uninstallation makes nothing for the user: no identifier, no program
// copy, on a first run too; the installed program runs, and a per-user
// folder that exists is not run either.
TEST(LauncherProcess, UninstallMakesNothingForTheUser)
{
    const char* const switches[] = {"/uninstall", "/UnInstall", "/uninstall_impersonate"};
    for (const char* flag : switches) {
        SCOPED_TRACE(flag);
        {
            LauncherSandbox box;
            const ChildResult result = box.run({flag});
            EXPECT_EQ(0, result.exitCode);
            EXPECT_EQ("", result.err);
            EXPECT_EQ(box.installedLibs, box.record().cwd);
            EXPECT_EQ((std::vector<std::string>{box.launcher, flag}), box.record().argv);
            EXPECT_TRUE(box.storedId().empty());
            EXPECT_FALSE(fs::exists(box.dataHome + "/Orvantis"));
            EXPECT_FALSE(fs::exists(box.registryFile));
        }
        LauncherSandbox box;
        box.storeId(kId);
        const std::string perUser = box.installationFolder(kId) + "/libs_005";
        LauncherSandbox::makeProgramFolder(perUser, LauncherSandbox::WithMain);
        EXPECT_EQ(0, box.run({flag}).exitCode);
        EXPECT_EQ(box.installedLibs + kLibrary, box.record().library);
        EXPECT_EQ(std::set<std::string>{"libs_005"}, entries(box.installationFolder(kId)));
        EXPECT_EQ(std::set<std::string>{"libzelto.so"}, entries(perUser));
    }
}

// The program's result is the launcher's, so that a start that failed does
// not look like a success; a restart after an update ends like any run.
TEST(LauncherProcess, PassesOnTheProgramsResult)
{
    // The program's own codes pass on (it says why itself); any other code
    // is said here and ends the launcher with 2, so that a program's 1 is
    // not taken for the key-value module's.
    const struct
    {
        std::vector<std::string> args;
        const char* programCode;
        int exitCode;
        const char* said;
    } rows[] = {
        {{}, "0", 0, ""},
        {{}, "4", 4, ""},
        {{"/install"}, "3", 3, ""},
        {{"/nocopy", "/INSTALL"}, "7", 2, "the program ended with code 7"},
        {{}, "1", 2, "the program ended with code 1"},
        {{"/nocopy"}, "143", 143, "the program ended on signal 15 (Terminated)"},
        {{"/uninstall"}, "0", 0, ""},
        {{}, "-1", 255, ""},
        {{}, "1000", 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.programCode) + " " + (row.args.empty() ? std::string() : row.args.front()));
        LauncherSandbox box;
        EnvironmentValue code("LAUNCHER_TEST_EXIT_CODE", row.programCode);
        const ChildResult result = box.run(row.args);
        EXPECT_EQ(row.exitCode, result.exitCode);
        EXPECT_TRUE(box.record().ran);
        if (*row.said) {
            EXPECT_NE(std::string::npos, result.err.find(std::string("Zelto Loader: ") + row.said)) << result.err;
        } else {
            EXPECT_EQ(std::string::npos, result.err.find("the program ended")) << result.err;
        }
    }
}

TEST(LauncherProcess, AnUnfinishedCopyIsReplacedByAWholeOne)
{
    LauncherSandbox box;
    box.storeId(kId);
    LauncherSandbox::writeFile(box.installedLibs + "/data.txt", "program data\n");
    const std::string installation = box.installationFolder(kId);
    // What a start that died while copying left behind, a usable library included.
    LauncherSandbox::makeProgramFolder(installation + "/libs_001.tmp", LauncherSandbox::WithMain);
    LauncherSandbox::writeFile(installation + "/libs_001.tmp/partial", "half");

    const ChildResult result = box.run();
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ("", result.err);
    const std::string copy = installation + "/libs_001";
    EXPECT_EQ((std::set<std::string>{"libs_001"}), entries(installation));
    EXPECT_EQ((std::set<std::string>{"data.txt", "libzelto.so", ".start_window", ".started"}),
              entries(copy));
    EXPECT_EQ(copy + kLibrary, box.record().library);
    EXPECT_EQ((std::vector<std::string>{copy + kLibrary, copy + kLibrary}), box.loaded());
}

// A copy that fails leaves nothing behind, and the installed program runs.
TEST(LauncherProcess, AFailedCopyIsRemovedAndTheInstalledProgramRuns)
{
    LauncherSandbox box;
    box.storeId(kId);
    LauncherSandbox::writeFile(box.installedLibs + "/data.txt", "program data\n");
    ASSERT_EQ(0, mkfifo((box.installedLibs + "/pipe").c_str(), 0600));

    const ChildResult result = box.run();
    EXPECT_EQ(0, result.exitCode);
    EXPECT_NE(std::string::npos, result.err.find("running the installed program")) << result.err;
    EXPECT_NE(std::string::npos, result.err.find("pipe")) << result.err;
    EXPECT_TRUE(entries(box.installationFolder(kId)).empty());
    EXPECT_EQ(box.installedLibs + kLibrary, box.record().library);
}

TEST(LauncherProcess, AnotherStartsCopyInProgressIsLeftAlone)
{
    LauncherSandbox box;
    box.storeId(kId);
    const std::string unfinished = box.installationFolder(kId) + "/libs_001.tmp";
    fs::create_directories(unfinished);
    const int fd = open(unfinished.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, flock(fd, LOCK_EX));

    const ChildResult result = box.run();
    close(fd);
    EXPECT_EQ(0, result.exitCode);
    EXPECT_NE(std::string::npos, result.err.find("being filled by another start")) << result.err;
    EXPECT_TRUE(fs::is_directory(unfinished));
    EXPECT_EQ(box.installedLibs + kLibrary, box.record().library);
}

TEST(LauncherProcess, UnwritableFoldersFallBackToTheInstalledProgram)
{
    {
        SCOPED_TRACE("data folder below a file");
        LauncherSandbox box;
        fs::create_directories(fs::path(box.dataHome).parent_path());
        LauncherSandbox::writeFile(box.dataHome, "not a folder");
        const ChildResult result = box.run();
        EXPECT_EQ(0, result.exitCode);
        EXPECT_NE(std::string::npos, result.err.find("running the installed program")) << result.err;
        // The folder that could not be made, and why; not the copy that
        // then could not begin.
        EXPECT_NE(std::string::npos,
                  result.err.find("cannot create " + box.dataHome + "/Orvantis: Not a directory")) << result.err;
        EXPECT_EQ(std::string::npos, result.err.find("libs_001.tmp")) << result.err;
        EXPECT_EQ(box.installedLibs + kLibrary, box.record().library);
        EXPECT_FALSE(box.storedId().empty());
    }
    {
        SCOPED_TRACE("registry folder below a file");
        LauncherSandbox box;
        LauncherSandbox::writeFile(box.registryDir, "not a folder");
        const ChildResult result = box.run();
        EXPECT_EQ(0, result.exitCode);
        EXPECT_NE(std::string::npos, result.err.find("installation identifier: cannot open the key"))
            << result.err;
        EXPECT_EQ(box.installedLibs + kLibrary, box.record().library);
        EXPECT_FALSE(fs::exists(box.dataHome + "/Orvantis"));
    }
}

// A stored value that is not a usable identifier is kept as it is, no folder
// is made from it, and the installed program runs.
TEST(LauncherProcess, AStoredValueThatIsNoIdentifierIsKeptAndNotUsed)
{
    struct Row
    {
        std::string value;  // JSON text of ZD_CURID
        const char* problem;
    };
    const Row rows[] = {
        {"42", "is not a text"},
        {"true", "is not a text"},
        {"{\"a\": 1}", "is not a text"},
        {"\"" + std::string(512, 'a') + "\"", "is longer than 511 characters"},
        {"\"\"", "is not a folder name"},
        {"\"..\"", "is not a folder name"},
        {"\"../escape\"", "is not a folder name"},
        {"\"a/b\"", "is not a folder name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value.substr(0, 40));
        LauncherSandbox box;
        const std::string hive = "{\"Software/Orvantis/Zelto\": {\"ZD_CURID\": " + row.value + "}}";
        box.writeRegistry(hive);
        const ChildResult result = box.run();
        EXPECT_EQ(0, result.exitCode);
        EXPECT_NE(std::string::npos, result.err.find(row.problem)) << result.err;
        EXPECT_EQ(hive, LauncherSandbox::readFile(box.registryFile));
        EXPECT_FALSE(fs::exists(box.dataHome + "/Orvantis"));
        EXPECT_FALSE(fs::exists(box.dataHome + "/escape"));
        EXPECT_EQ(box.installedLibs + kLibrary, box.record().library);
    }
    {
        SCOPED_TRACE("the text up to its first NUL");
        LauncherSandbox box;
        box.writeRegistry("{\"Software/Orvantis/Zelto\": {\"ZD_CURID\": \"abc\\u0000def\"}}");
        EXPECT_EQ(0, box.run().exitCode);
        EXPECT_EQ(box.installationFolder("abc") + "/libs_001" + kLibrary, box.record().library);
    }
}

TEST(LauncherProcess, ExitCodesWhenTheProgramCannotStart)
{
    using L = LauncherSandbox;
    struct Row
    {
        L::Library library;
        int exitCode;
        const char* message;
    };
    const char* const noLibrary = "Zelto Loader: Unable to find libzelto.so, please reinstall the application\n";
    const char* const noEntry =
        "Zelto Loader: Unable to find entry point for libzelto.so, please reinstall the application\n";
    const Row rows[] = {
        {L::NoLibrary, 255, noLibrary},
        {L::Empty, 255, noLibrary},
        {L::Truncated, 255, noLibrary},
        {L::Garbage, 255, noLibrary},
        {L::LibraryFolder, 255, noLibrary},
        {L::NeedsMissing, 255, noLibrary},
        {L::NotAFolder, 255, noLibrary},
        {L::WithoutMain, 254, noEntry},
        {L::HiddenMain, 254, noEntry},
        {L::MainObject, 254, noEntry},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.library);
        LauncherSandbox box;
        L::makeProgramFolder(box.installedLibs, row.library);
        const ChildResult result = box.run({"/nocopy"});
        EXPECT_EQ(row.exitCode, result.exitCode);
        EXPECT_EQ(0u, result.err.find(row.message)) << result.err;
        EXPECT_FALSE(box.record().ran);
        EXPECT_TRUE(box.loaded().empty()) << "no code of a rejected library runs";
    }
    // Without /nocopy the first copy is made of a broken program; it is not
    // used, and the answer is the same.
    LauncherSandbox box;
    L::makeProgramFolder(box.installedLibs, L::WithoutMain);
    const ChildResult result = box.run();
    EXPECT_EQ(254, result.exitCode);
    EXPECT_NE(std::string::npos, result.err.find(noEntry)) << result.err;
    EXPECT_TRUE(box.loaded().empty());
}

// A copy that fails on a file that cannot grow (a full disk, a quota, a
// size limit) says so, not "Input/output error", and leaves nothing behind.
TEST(LauncherProcess, AFailedCopyNamesItsCause)
{
    LauncherSandbox box;
    box.storeId(kId);
    LauncherSandbox::writeFile(box.installedLibs + "/big.dat", std::string(64 * 1024, 'x'));
    struct rlimit saved;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 32 * 1024;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    const ChildResult result = box.run();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(0, result.exitCode);
    EXPECT_NE(std::string::npos, result.err.find(": File too large)")) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("Input/output error")) << result.err;
    EXPECT_TRUE(entries(box.installationFolder(kId)).empty());
    EXPECT_EQ(box.installedLibs + kLibrary, box.record().library);
}

// A new folder whose library kills the process while it is loaded ends
// only the child that loads it first: the folder before it runs in that same
// start, and from then on none of the failed folder's code runs again, its
// version is kept as refused and the program is left a notice to tell the
// user, once.
TEST(LauncherProcess, AFolderWhoseStartNeverCameUpIsPassedOver)
{
    using L = LauncherSandbox;
    LauncherSandbox box;
    const auto [installation, previous, broken] = makeTrialFolders(box, L::DiesOnLoad);

    // The start that finds it: the child dies, the start goes on.
    ChildResult result = box.run();
    EXPECT_EQ(0, result.exitCode) << result.err;
    EXPECT_EQ(previous + kLibrary, box.record().library);
    EXPECT_EQ((std::vector<std::string>{broken + kLibrary, previous + kLibrary}), box.loaded());
    EXPECT_NE(std::string::npos, result.err.find("skipping " + broken + ": its library ended the process with 1 "
                                                 "while it loaded (version 2.0.0.0)")) << result.err;

    // Every later start: the folder before it, and nothing of the broken one.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        result = box.run();
        EXPECT_EQ(0, result.exitCode) << result.err;
        EXPECT_EQ(previous + kLibrary, box.record().library);
        EXPECT_EQ(std::vector<std::string>{previous + kLibrary}, box.loaded());
        EXPECT_NE(std::string::npos, result.err.find("skipping " + broken + ": its library ended the process with 1 "
                                                     "while it loaded (version 2.0.0.0)")) << result.err;
        EXPECT_EQ("2.0.0.0\n", L::readFile(installation + "/refused_version"));
        if (start == 0) {
            EXPECT_EQ("2.0.0.0\n", L::readFile(installation + "/start_failed_notice"));
            // The program takes the notice when it tells the user.
            fs::remove(installation + "/start_failed_notice");
        } else {
            EXPECT_FALSE(fs::exists(installation + "/start_failed_notice")) << "told once";
        }
    }
    EXPECT_TRUE(fs::exists(previous + "/.started"));
    EXPECT_FALSE(fs::exists(broken + "/.started"));
}

// A new folder whose library cannot be loaded is a failed start too: the
// folder before it runs in the same start, and its version is refused.
TEST(LauncherProcess, ANewFolderThatCannotLoadIsRefusedAtOnce)
{
    using L = LauncherSandbox;
    LauncherSandbox box;
    box.storeId(kId);
    const std::string installation = box.installationFolder(kId);
    L::makeProgramFolder(installation + "/libs_001", L::WithMain);
    L::writeFile(installation + "/libs_001/.started", "");
    L::makeProgramFolder(installation + "/libs_002", L::NeedsMissing);

    const ChildResult result = box.run();
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ(installation + "/libs_001" + kLibrary, box.record().library);
    EXPECT_EQ("1.0.0.0\n", L::readFile(installation + "/refused_version"));
    EXPECT_EQ("1.0.0.0\n", L::readFile(installation + "/start_failed_notice"));
}

// A folder that another process is starting at this moment (it holds the
// record's lock) is not a failed start, and it runs only in that process's
// trial: this start runs the folder before it, which hands over to the
// program once it is up. Nor is one that another process has been starting
// for longer than the bound without a window refused: that process decides.
TEST(LauncherProcess, AFolderAnotherProcessIsStartingIsNotAFailure)
{
    using L = LauncherSandbox;
    const struct
    {
        int ageSecs;  // since that process began
        bool window;  // it has made its window
        const char* expected;
    } rows[] = {
        {0, false, "libs_001"},
        {50, false, "libs_001"},
        {70, true, "libs_001"},
        {70, false, "libs_001"},
        {3600, false, "libs_001"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ageSecs);
        LauncherSandbox box;
        box.storeId(kId);
        const std::string installation = box.installationFolder(kId);
        L::makeProgramFolder(installation + "/libs_001", L::WithMain);
        L::writeFile(installation + "/libs_001/.started", "");
        const std::string starting = installation + "/libs_002";
        L::makeProgramFolder(starting, L::WithMain);
        if (row.window)
            L::writeFile(starting + "/.start_window", "");
        const std::string record = starting + "/.start_attempt";
        const int fd = open(record.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(0, flock(fd, LOCK_EX));
        const timespec began[2] = {{time(nullptr) - row.ageSecs, 0}, {time(nullptr) - row.ageSecs, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, record.c_str(), began, 0));

        const ChildResult result = box.run();
        close(fd);
        EXPECT_EQ(0, result.exitCode);
        EXPECT_EQ(installation + "/" + row.expected + kLibrary, box.record().library) << result.err;
        EXPECT_FALSE(fs::exists(installation + "/refused_version"));

        // Once that process is gone without the program coming up, the folder
        // is tried once more: an end from outside is no proof of a bad release.
        EXPECT_EQ(0, box.run().exitCode);
        EXPECT_EQ(starting + kLibrary, box.record().library);
        EXPECT_FALSE(fs::exists(installation + "/refused_version"));
        EXPECT_TRUE(fs::exists(starting + "/.started"));
    }
}

// What the records of a folder on trial say decides whether it runs: an
// attempt cut short from outside (a kill, a lost display, a power cut) is
// tried once more, a second one or a known failure is not. The folder
// before it has proven itself.
TEST(LauncherProcess, AStartCutShortFromOutsideIsTriedOnceMore)
{
    using L = LauncherSandbox;
    struct Row
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> records;  // name, bytes
        bool runs;            // the folder on trial runs; else the one before it, which refuses it
        const char* because;  // what the refusal says
    };
    const Row rows[] = {
        {"never tried", {}, true, ""},
        {"proven", {{".started", ""}}, true, ""},
        {"cut short once", {{".start_attempt", "tries 1\n"}}, true, ""},
        {"cut short after its window", {{".start_attempt", "tries 1\n"}, {".start_window", ""}}, true, ""},
        {"an older launcher's record", {{".start_attempt", ""}}, true, ""},
        {"cut short twice", {{".start_attempt", "tries 2\n"}}, false,
         "its last 2 starts ended before the program came up"},
        {"crashed", {{".start_attempt", "tries 1\n"}, {".start_failed", "the program crashed\n"}}, false,
         "the program crashed"},
        {"no window in time", {{".start_attempt", "tries 1\n"}, {".start_failed", "no window\n"}}, false,
         "no window"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LauncherSandbox box;
        const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
        for (const auto& record : row.records)
            L::writeFile(trial + "/" + record.first, record.second);

        const ChildResult result = box.run();
        EXPECT_EQ(0, result.exitCode);
        EXPECT_EQ((row.runs ? trial : previous) + kLibrary, box.record().library) << result.err;
        if (row.runs) {
            EXPECT_FALSE(fs::exists(installation + "/refused_version"));
            EXPECT_TRUE(fs::exists(trial + "/.started")) << "a window and an ordinary end prove it";
        } else {
            EXPECT_EQ("1.0.0.0\n", L::readFile(installation + "/refused_version"));
            EXPECT_NE(std::string::npos, result.err.find("skipping " + trial + ": " + row.because)) << result.err;
            EXPECT_FALSE(fs::exists(trial + "/.started"));
        }
    }
}

// Only the launcher's proof stands. A proof mark the program wrote itself
// counts for nothing, even when its launcher dies (a kill, a power cut)
// before it can take the mark away: the folder is still on trial, and the
// next start that ends without a window refuses it.
TEST(LauncherProcess, AProofMarkTheProgramLeftIsNoProofWhenItsLauncherDies)
{
    using L = LauncherSandbox;
    LauncherSandbox box;
    const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
    {
        EnvironmentValue end("LAUNCHER_TEST_END", "selfprovenup");
        const pid_t launcher = box.start();
        ASSERT_TRUE(waitUntil([&] { return fs::exists(trial + "/.started"); }, 60000));
        kill(launcher, SIGKILL);
        waitpid(launcher, nullptr, 0);
        // Its program ends with it, and the record's lock is free.
        ASSERT_TRUE(waitUntil([&] {
            const int fd = open((trial + "/.start_attempt").c_str(), O_RDONLY | O_CLOEXEC);
            const bool free = fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) == 0;
            if (fd >= 0)
                close(fd);
            return free;
        }, 60000));
    }
    EnvironmentValue end("LAUNCHER_TEST_END", "windowless");
    const ChildResult result = box.run();
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ(previous + kLibrary, box.record().library) << result.err;
    EXPECT_NE(std::string::npos, result.err.find(trial + ": the program ended without a window")) << result.err;
    EXPECT_EQ("1.0.0.0\n", L::readFile(installation + "/refused_version"));
    EXPECT_FALSE(fs::exists(trial + "/.started"));
}

// A start handed to the running instance (or a maintenance job) ends by
// design without a window: it proves nothing and counts for nothing.
TEST(LauncherProcess, AStartHandedToTheInstanceCountsForNothing)
{
    using L = LauncherSandbox;
    EnvironmentValue end("LAUNCHER_TEST_END", "handed");
    for (const char* before : {"", "tries 1\n"}) {
        SCOPED_TRACE(before);
        LauncherSandbox box;
        const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
        const std::string instance = box.root + "/instance";
        EnvironmentValue made("LAUNCHER_TEST_INSTANCE", QByteArray::fromStdString(instance));
        if (*before)
            L::writeFile(trial + "/.start_attempt", before);
        for (int start = 0; start < 3; ++start) {
            EXPECT_EQ(0, box.run().exitCode);
            EXPECT_EQ(trial + kLibrary, box.record().library);
            endInstance(instance);
        }
        EXPECT_EQ(before, L::readFile(trial + "/.start_attempt").substr(0, std::string(before).size()));
        EXPECT_EQ(*before != 0, fs::exists(trial + "/.start_attempt"));
        EXPECT_FALSE(fs::exists(trial + "/.started"));
        EXPECT_FALSE(fs::exists(installation + "/refused_version"));
    }
}

// Only the process that made its window proves a folder, by a quit the user
// asked for (or its time up, which the program marks the same way). A
// window and then the session's end (a log-out's SIGTERM, which the program
// ends on normally, with 128 + 15) proves nothing and counts for nothing;
// any other end after the window that proves nothing counts as a start cut
// short. A start that ends by itself without a
// window of its own (main returns, calls exit() or _exit(), or leaves the
// window to a process it started) is a failed attempt: the launcher starts
// again, tries the folder once more, and at the second such end runs the
// folder before it, in that same start.
TEST(LauncherProcess, OnlyTheProgramsOwnWindowAndQuitProveAFolder)
{
    using L = LauncherSandbox;
    const struct
    {
        const char* end;
        const char* exitCode;
        bool fallsBackAtOnce;  // the first start already ends in the folder before it
        bool counted;          // else the folder on trial runs at every start
    } rows[] = {
        {"windowless", "0", true, true},
        {"windowless", "1", true, true},
        {"exit", "0", true, true},
        {"exit", "1", true, true},
        {"_exit", "0", true, true},
        {"child", "0", true, true},
        {"outside", "0", false, true},
        {"outside", "143", false, false},
        {"outside", "129", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.end) + " " + row.exitCode);
        EnvironmentValue end("LAUNCHER_TEST_END", row.end);
        EnvironmentValue code("LAUNCHER_TEST_EXIT_CODE", row.exitCode);
        LauncherSandbox box;
        const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);

        ChildResult result = box.run({"word"});
        EXPECT_FALSE(fs::exists(trial + "/.started"));
        if (!row.counted) {
            for (int start = 0; start < 3; ++start) {
                EXPECT_EQ(trial + kLibrary, box.record().library) << result.err;
                EXPECT_FALSE(fs::exists(trial + "/.start_attempt"));
                result = box.run();
            }
            EXPECT_FALSE(fs::exists(installation + "/refused_version"));
            EXPECT_FALSE(fs::exists(trial + "/.started"));
            continue;
        }
        if (row.fallsBackAtOnce) {
            EXPECT_EQ(previous + kLibrary, box.record().library) << result.err;
            EXPECT_EQ((std::vector<std::string>{box.launcher, "word"}), box.record().argv);
            EXPECT_NE(std::string::npos,
                      result.err.find(trial + ": the program ended without a window (" + row.exitCode + ")"))
                << result.err;
        } else {
            EXPECT_EQ(trial + kLibrary, box.record().library) << result.err;
            EXPECT_EQ(0, L::readFile(trial + "/.start_attempt").find("tries 1\n"));
            result = box.run();
            EXPECT_EQ(trial + kLibrary, box.record().library) << result.err;
            EXPECT_FALSE(fs::exists(trial + "/.started"));
            result = box.run();
            EXPECT_EQ(previous + kLibrary, box.record().library) << result.err;
        }
        EXPECT_EQ("1.0.0.0\n", L::readFile(installation + "/refused_version"));
        EXPECT_FALSE(fs::exists(trial + "/.started"));

        // Refused: later starts run the folder before it.
        result = box.run();
        EXPECT_EQ(previous + kLibrary, box.record().library) << result.err;
    }
}

// Whatever holds a new folder's lock (a process an earlier release left
// behind) keeps no start waiting: after a few seconds the start runs the
// proven folder without trying the new one, says so, and leaves the new one
// for a later start.
TEST(LauncherProcess, AFolderWhoseLockIsHeldElsewhereKeepsNoStartWaiting)
{
    using L = LauncherSandbox;
    LauncherSandbox box;
    const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
    const int held = open(trial.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(0, flock(held, LOCK_EX));
    // A launcher that waits for good is ended, not waited for.
    box.beforeStart = [] { alarm(60); return true; };

    const ChildResult result = box.run();
    close(held);
    EXPECT_EQ(0, result.exitCode) << result.err;
    EXPECT_EQ(previous + kLibrary, box.record().library);
    EXPECT_NE(std::string::npos,
              result.err.find("cannot record the start of " + trial + ": another process has held its lock"))
        << result.err;
    EXPECT_EQ("", box.record().untried) << "nothing to tell: the folder waits for a start that can try it";
    EXPECT_FALSE(fs::exists(trial + "/.start_attempt"));
    EXPECT_FALSE(fs::exists(installation + "/refused_version"));

    box.beforeStart = nullptr;
    EXPECT_EQ(0, box.run().exitCode);
    EXPECT_EQ(trial + kLibrary, box.record().library);
    EXPECT_TRUE(fs::exists(trial + "/.started"));
}

// A process that a new folder's program leaves behind holds none of the
// launcher's locks or descriptors: the attempt that ended without a window
// is judged as any other, and the folder before it runs in that same start.
TEST(LauncherProcess, WhatTheProgramLeavesBehindHoldsNoStartsRecord)
{
    using L = LauncherSandbox;
    LauncherSandbox box;
    const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
    const std::string leftovers = box.root + "/leftovers";
    EnvironmentValue list("LAUNCHER_TEST_LEFTOVERS", leftovers.c_str());
    ChildResult result;
    {
        EnvironmentValue end("LAUNCHER_TEST_END", "leftover");
        result = box.run();
    }
    // Each program listed its leftover before it ended: two tries of the
    // folder on trial and the folder before it. Gone before the checks, so
    // that a failed check leaves nothing running.
    std::vector<pid_t> left;
    std::istringstream pids(L::readFile(leftovers));
    for (long pid = 0; pids >> pid;)
        left.push_back(static_cast<pid_t>(pid));
    box.stopLeftovers();
    EXPECT_EQ(3u, left.size()) << L::readFile(leftovers);
    for (const pid_t pid : left) {
        const bool zombie = L::readFile("/proc/" + std::to_string(pid) + "/stat").find(") Z ") != std::string::npos;
        EXPECT_TRUE(kill(pid, 0) != 0 || zombie) << "leftover " << pid << " still runs";
    }
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ(previous + kLibrary, box.record().library) << result.err;
    EXPECT_EQ("1.0.0.0\n", L::readFile(installation + "/refused_version"));
}

// A known failure stands even while some process still holds the record.
TEST(LauncherProcess, AKnownFailureStandsWhileTheRecordIsHeld)
{
    using L = LauncherSandbox;
    LauncherSandbox box;
    const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
    L::writeFile(trial + "/.start_failed", "the program crashed before it had run stably\n");
    const std::string record = trial + "/.start_attempt";
    const int fd = open(record.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, flock(fd, LOCK_EX));
    const ChildResult result = box.run();
    close(fd);
    EXPECT_EQ(previous + kLibrary, box.record().library) << result.err;
    EXPECT_NE(std::string::npos, result.err.find("skipping " + trial + ": the program crashed")) << result.err;
    EXPECT_EQ("1.0.0.0\n", L::readFile(installation + "/refused_version"));
}

// A start that cannot record a new folder's trial (the data folder
// read-only, or full) does not run that folder outside a trial: it runs the
// proven one, whose program is told which version waits, to tell the user
// once; the new folder is tried at a start that can record it.
TEST(LauncherProcess, AStartThatCannotRecordATrialRunsTheProvenFolder)
{
    using L = LauncherSandbox;
    const struct
    {
        const char* what;
        bool readOnly;  // else full
    } rows[] = {
        {"read-only", true},
        {"full", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        LauncherSandbox box;
        const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
        if (!canMakeNoExecMount(box.dataHome))
            GTEST_SKIP() << "this system lets no test mount a folder of its own";
        const std::string dataHome = box.dataHome;
        const std::string trialFolder = trial;
        if (row.readOnly)
            box.beforeStart = [dataHome] { return enterReadOnlyMount(dataHome); };
        else
            box.beforeStart = [trialFolder] { return enterFullFolder(trialFolder); };

        // A start handed to a running instance shows no notice: the next
        // one that shows its window tells it, once.
        for (int start = 0; start < 3; ++start) {
            EnvironmentValue notice("LAUNCHER_TEST_NOTICE", "unshown", start == 0);
            const ChildResult result = box.run();
            EXPECT_EQ(0, result.exitCode) << result.err;
            EXPECT_EQ(previous + kLibrary, box.record().library) << result.err;
            EXPECT_EQ(start < 2 ? "1.0.0.0" : "", box.record().untried) << "told once it is shown";
            EXPECT_NE(std::string::npos, result.err.find("cannot record the start of " + trial)) << result.err;
        }
        EXPECT_FALSE(fs::exists(trial + "/.start_attempt"));
        EXPECT_FALSE(fs::exists(installation + "/refused_version"));

        box.beforeStart = nullptr;
        EXPECT_EQ(0, box.run().exitCode);
        EXPECT_EQ(trial + kLibrary, box.record().library);
        EXPECT_EQ("", box.record().untried);
        EXPECT_TRUE(fs::exists(trial + "/.started"));
    }
}

// A program that made its window but could not write its mark (the disk
// full) told its launcher on the channel: the user's quit ends the start,
// and proves the folder, as any other; it is not started again.
TEST(LauncherProcess, AWindowWhoseMarkCannotBeWrittenEndsTheStart)
{
    using L = LauncherSandbox;
    EnvironmentValue end("LAUNCHER_TEST_END", "unmarked");
    LauncherSandbox box;
    const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);

    const ChildResult result = box.run();
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ(trial + kLibrary, box.record().library) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("starting again")) << result.err;
    // The quit proves it: its record became the proof.
    EXPECT_TRUE(fs::exists(trial + "/.started"));
    EXPECT_FALSE(fs::exists(trial + "/.start_attempt"));
    EXPECT_FALSE(fs::exists(installation + "/refused_version"));
}

// A new folder killed from outside while it starts (kill -9, before its
// window) is tried again at the next start; killed twice, it is refused and
// the folder before it runs.
TEST(LauncherProcess, AFolderKilledTwiceWhileItStartsIsRefused)
{
    using L = LauncherSandbox;
    LauncherSandbox box;
    const auto [installation, previous, trial] = makeTrialFolders(box, L::HangsInMain);

    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const pid_t pid = box.start();
        // Its main runs: it has written what it received.
        bool running = false;
        for (int i = 0; i < 3000 && !running; ++i) {
            running = box.record().ran;
            if (!running)
                usleep(10000);
        }
        ASSERT_TRUE(running);
        EXPECT_EQ(trial + kLibrary, box.record().library);
        EXPECT_EQ(0u, L::readFile(trial + "/.start_attempt").find("tries " + std::to_string(attempt) + "\n"));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        EXPECT_FALSE(fs::exists(installation + "/refused_version"));
    }
    const ChildResult result = box.run();
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ(previous + kLibrary, box.record().library);
    EXPECT_EQ("3.0.0.0\n", L::readFile(installation + "/refused_version"));
    EXPECT_EQ("3.0.0.0\n", L::readFile(installation + "/start_failed_notice"));
}

// A new folder whose library crashes or never finishes loading is found in
// the child that loads it first: the folder before it runs in that same
// start, and the new one is refused.
TEST(LauncherProcess, ANewFolderThatCrashesOrHangsWhileItLoadsIsLeftInTheSameStart)
{
    using L = LauncherSandbox;
    EnvironmentValue bound("ZELTO_START_WINDOW_SECS", "2");
#ifdef ZELTO_ADDRESS_SANITIZER
    // The library crashes on purpose: the sanitizer lets the signal end the
    // child that loads it, as it would without the sanitizer.
    const QByteArray options = qgetenv("ASAN_OPTIONS");
    EnvironmentValue crashes("ASAN_OPTIONS", options + (options.isEmpty() ? "" : ":") + "handle_segv=0");
#endif
    const struct
    {
        L::Library library;
        const char* because;
    } rows[] = {
        {L::CrashesOnLoad, "its library crashed while it loaded (Segmentation fault)"},
        {L::HangsOnLoad, "its library did not finish loading within 2 s"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.because);
        LauncherSandbox box;
        const auto [installation, previous, trial] = makeTrialFolders(box, row.library);

        const ChildResult result = box.run();
        EXPECT_EQ(0, result.exitCode);
        EXPECT_EQ(previous + kLibrary, box.record().library);
        EXPECT_NE(std::string::npos, result.err.find("skipping " + trial + ": " + row.because)) << result.err;
        EXPECT_EQ("3.0.0.0\n", L::readFile(installation + "/refused_version"));
        EXPECT_EQ(std::string(row.because) + "\n", L::readFile(trial + "/.start_failed"));
    }
}

// A new folder whose program makes no window within the bound has failed:
// the hung process gives way to a new start, which runs the folder before it.
TEST(LauncherProcess, AFolderWithoutAWindowWithinTheBoundGivesWayToTheOneBefore)
{
    using L = LauncherSandbox;
    EnvironmentValue bound("ZELTO_START_WINDOW_SECS", "2");
    LauncherSandbox box;
    const auto [installation, previous, trial] = makeTrialFolders(box, L::HangsInMain);

    const ChildResult result = box.run({"word"});
    EXPECT_EQ(0, result.exitCode);
    EXPECT_NE(std::string::npos, result.err.find(trial + ": the program made no window within 2 s; starting again"))
        << result.err;
    const L::Record record = box.record();
    EXPECT_EQ(previous + kLibrary, record.library);
    EXPECT_EQ((std::vector<std::string>{box.launcher, "word"}), record.argv);
    EXPECT_EQ("3.0.0.0\n", L::readFile(installation + "/refused_version"));
}

// An installation folder whose files cannot run as programs (mounted
// noexec): no copy is made, no folder of it is tried or refused, and the
// installed program runs; this is said once.
TEST(LauncherProcess, AnInstallationFolderWhereProgramsCannotRunGetsNoCopy)
{
    using L = LauncherSandbox;
    LauncherSandbox box;
    box.storeId(kId);
    fs::create_directories(box.dataHome);
    if (!canMakeNoExecMount(box.dataHome))
        GTEST_SKIP() << "this system lets no test mount a folder noexec";
    box.noExecFolder = box.dataHome;
    const std::string installation = box.installationFolder(kId);

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        const ChildResult result = box.run();
        EXPECT_EQ(0, result.exitCode);
        EXPECT_EQ(box.installedLibs + kLibrary, box.record().library);
        const bool said = result.err.find("programs cannot run from files there") != std::string::npos;
        EXPECT_EQ(start == 0, said) << result.err;
        EXPECT_EQ((std::set<std::string>{"programs_cannot_run", "programs_cannot_run_notice"}),
                  entries(installation));
    }
    // A folder copied before the mount changed is left alone, not refused.
    L::makeProgramFolder(installation + "/libs_001", L::WithMain);
    L::writeFile(installation + "/libs_001/.started", "");
    EXPECT_EQ(0, box.run().exitCode);
    EXPECT_EQ(box.installedLibs + kLibrary, box.record().library);
    EXPECT_FALSE(fs::exists(installation + "/refused_version"));

    // Once programs can run there again, the record goes and the folder runs.
    box.noExecFolder.clear();
    EXPECT_EQ(0, box.run().exitCode);
    EXPECT_EQ(installation + "/libs_001" + kLibrary, box.record().library);
    EXPECT_FALSE(fs::exists(installation + "/programs_cannot_run"));
}

// The child that loads a new folder's library first ends with its launcher:
// a launcher killed while that library hangs leaves no process behind that
// holds the start's record, so the next start is not kept waiting.
TEST(LauncherProcess, TheLoadingChildEndsWithItsLauncher)
{
    using L = LauncherSandbox;
    LauncherSandbox box;
    const auto [installation, previous, trial] = makeTrialFolders(box, L::HangsOnLoad);

    const pid_t launcher = box.start();
    // The child has begun loading the library: its constructor has run.
    bool loading = false;
    for (int i = 0; i < 3000 && !loading; ++i) {
        loading = !box.loaded().empty();
        if (!loading)
            usleep(10000);
    }
    ASSERT_TRUE(loading);
    const std::string children =
        L::readFile("/proc/" + std::to_string(launcher) + "/task/" + std::to_string(launcher) + "/children");
    const pid_t probe = static_cast<pid_t>(std::atol(children.c_str()));
    ASSERT_GT(probe, 0) << children;

    kill(launcher, SIGKILL);
    waitpid(launcher, nullptr, 0);
    // Gone, or ended and waiting for init to take its status.
    auto ended = [probe] {
        const std::string stat = L::readFile("/proc/" + std::to_string(probe) + "/stat");
        const std::string::size_type close = stat.rfind(')');
        return stat.empty() || (close != std::string::npos && stat.compare(close, 3, ") Z") == 0);
    };
    bool gone = false;
    for (int i = 0; i < 3000 && !gone; ++i) {
        gone = ended();
        if (!gone)
            usleep(10000);
    }
    EXPECT_TRUE(gone) << "the loading child outlived its launcher";
    const int fd = open((trial + "/.start_attempt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(0, flock(fd, LOCK_EX | LOCK_NB)) << "the record is still held";
    close(fd);
    if (!gone)
        kill(probe, SIGKILL);
}

namespace {

// The exit code once the launcher started with LauncherSandbox::start() has
// ended; -1 when it did not end in time (it is then killed).
int waitForLauncher(pid_t pid, int msecs = 120000)
{
    int status = 0;
    if (!waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, msecs)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A private X server for the launcher and its program; the variables it
// sets are put back afterwards.
struct XDisplay
{
    EnvironmentValue display{"DISPLAY", qgetenv("DISPLAY"), qEnvironmentVariableIsSet("DISPLAY")};
    EnvironmentValue platform{"QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM"), qEnvironmentVariableIsSet("QT_QPA_PLATFORM")};
    EnvironmentValue runtime{"XDG_RUNTIME_DIR", qgetenv("XDG_RUNTIME_DIR"), qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")};
    EnvironmentValue accessibility{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", qgetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"),
                                   qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")};
    X11Session session;
};

} // namespace

// A log-out ends the X server under a program on trial whose window is up:
// the program ends as one that lost its display does (abort()), and that
// is no failure of the folder. Neither the first such end nor a second
// counts, and nothing is refused.
TEST(LauncherProcess, ALostDisplayCountsNothingAgainstTheFolderOnTrial)
{
    if (!X11Session::missingTools(false, false).empty())
        GTEST_SKIP() << "no Xvfb";
    using L = LauncherSandbox;
    EnvironmentValue end("LAUNCHER_TEST_END", "xwindow");
    LauncherSandbox box;
    const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
    for (int logOut = 0; logOut < 2; ++logOut) {
        SCOPED_TRACE(logOut);
        XDisplay x;
        ASSERT_TRUE(x.session.start(false));
        fs::remove(trial + "/.start_window");
        const pid_t launcher = box.start();
        ASSERT_TRUE(waitUntil([&] { return fs::exists(trial + "/.start_window"); }, 120000));
        x.session.killX();
        EXPECT_EQ(128 + SIGABRT, waitForLauncher(launcher));
        EXPECT_FALSE(fs::exists(trial + "/.start_failed"));
        EXPECT_FALSE(fs::exists(trial + "/.started"));
        EXPECT_FALSE(fs::exists(trial + "/.start_attempt")) << "counted";
        EXPECT_FALSE(fs::exists(installation + "/refused_version"));
    }

    // With no display to be had, nothing is tried at all.
    XDisplay none;
    qputenv("DISPLAY", ":9999");
    qputenv("QT_QPA_PLATFORM", "xcb");
    const ChildResult result = box.run();
    EXPECT_EQ(previous + kLibrary, box.record().library) << result.err;
    EXPECT_NE(std::string::npos, result.err.find("no display can be opened")) << result.err;
    EXPECT_FALSE(fs::exists(trial + "/.start_attempt"));
}

// An X server that stops answering (stopped, or swamped) holds up no
// question the launcher asks it for long: the session's end, passed on to
// the program, ends the start while the server is still stopped.
TEST(LauncherProcess, AStoppedXServerHoldsUpTheWatchOfTheTrialNoLonger)
{
    if (!X11Session::missingTools(false, false).empty())
        GTEST_SKIP() << "no Xvfb";
    using L = LauncherSandbox;
    EnvironmentValue end("LAUNCHER_TEST_END", "xwindow");
    LauncherSandbox box;
    const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
    XDisplay x;
    ASSERT_TRUE(x.session.start(false));
    const pid_t launcher = box.start();
    ASSERT_TRUE(waitUntil([&] { return fs::exists(trial + "/.start_window"); }, 120000));
    const pid_t server = x.session.serverPid();
    ASSERT_EQ(0, kill(server, SIGSTOP));
    struct Resume {
        pid_t server;
        ~Resume() { kill(server, SIGCONT); }
    } resume{server};
    // Stopped before the session ends.
    ASSERT_TRUE(waitUntil([&] {
        const std::string stat = L::readFile("/proc/" + std::to_string(server) + "/stat");
        return stat.find(") T ") != std::string::npos;
    }, 10000));
    kill(launcher, SIGTERM);
    EXPECT_EQ(128 + SIGTERM, waitForLauncher(launcher, 60000)) << "the launcher waited for the stopped server";
    EXPECT_FALSE(fs::exists(trial + "/.start_attempt")) << "a session's end counts nothing";
    EXPECT_FALSE(fs::exists(installation + "/refused_version"));
}

// An X server restarted under a program on trial: the program's crash on
// the display that went away is no failure of the folder, and its crash
// dialog does not open on the new server, where the launcher would wait
// for a person: the start ends, counting nothing.
TEST(LauncherProcess, ACrashOnAnXServerThatWentAwayOpensNoDialogOnTheNextOne)
{
    if (!X11Session::missingTools(false, false).empty())
        GTEST_SKIP() << "no Xvfb";
    using L = LauncherSandbox;
    EnvironmentValue end("LAUNCHER_TEST_END", "xcrash");
    LauncherSandbox box;
    const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
    XDisplay x;
    ASSERT_TRUE(x.session.start(false));
    const pid_t launcher = box.start();
    ASSERT_TRUE(waitUntil([&] { return fs::exists(trial + "/.start_window"); }, 120000));
    ASSERT_TRUE(x.session.restartX());
    EXPECT_EQ(255, waitForLauncher(launcher, 60000)) << "the crash dialog waits on the new server";
    EXPECT_FALSE(box.record().argv.size() > 1 && box.record().argv[1] == "/crashdialog");
    EXPECT_FALSE(fs::exists(trial + "/.start_failed"));
    EXPECT_FALSE(fs::exists(trial + "/.start_attempt")) << "counted";
    EXPECT_FALSE(fs::exists(installation + "/refused_version"));
}

// A frozen instance of the data folder `data`: a process that holds its
// lock and runs nothing, stopped; its pid, or 0 when it could not take the
// lock.
pid_t frozenInstance(const std::string& data)
{
    const pid_t instance = fork();
    if (instance == 0) {
        const int fd = open(data.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || flock(fd, LOCK_EX) != 0)
            _exit(1);
        raise(SIGSTOP);
        _exit(0);
    }
    int status = 0;
    if (instance < 0 || waitpid(instance, &status, WUNTRACED) != instance || !WIFSTOPPED(status))
        return 0;
    return instance;
}

// A start that finds another instance running (answering or not: a
// stopped one, or a leftover holding the data folder's lock) tries nothing:
// the newest proven folder runs and hands over or tells the user, and the
// folder on trial is left as it was.
TEST(LauncherProcess, AStartBesideARunningInstanceTriesNoFolder)
{
    using L = LauncherSandbox;
    EnvironmentValue end("LAUNCHER_TEST_END", "claimhang");
    LauncherSandbox box;
    const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
    const std::string data = box.dataHome + "/Orvantis/Zelto";
    // A frozen instance: a process that holds the lock and runs nothing.
    const pid_t instance = frozenInstance(data);
    ASSERT_GT(instance, 0);

    for (int start = 0; start < 2; ++start) {
        const ChildResult result = box.run();
        EXPECT_EQ(0, result.exitCode) << result.err;
        EXPECT_EQ(previous + kLibrary, box.record().library) << result.err;
        EXPECT_NE(std::string::npos, result.err.find("another instance is running")) << result.err;
    }
    EXPECT_EQ((std::set<std::string>{"libzelto.so"}), entries(trial));
    EXPECT_FALSE(fs::exists(installation + "/refused_version"));
    kill(instance, SIGKILL);
    waitpid(instance, nullptr, 0);

    // A restart begins while the instance it replaces still ends: it tries.
    EnvironmentValue quit("LAUNCHER_TEST_END", "quit");
    const ChildResult restarted = box.run({"/restart"});
    EXPECT_EQ(trial + kLibrary, box.record().library) << restarted.err;
}

// Whether this machine lets a test run a program in a pid namespace of its
// own, with its own view of /proc; why not, or "".
std::string noPidNamespace()
{
    const ChildResult probe = runChild("/usr/bin/unshare", {"--pid", "--fork", "--mount-proc", "/bin/true"});
    return probe.exitCode == 0 ? std::string() : "unshare --pid --fork --mount-proc fails here: " + probe.err;
}

// Another instance is seen however the launcher looks at it: from a pid
// namespace of its own, where the kernel's list of locks leaves out the
// running instance, a plain start tries no folder, and a start handed to
// that instance (a restart that found it still there) counts for nothing.
TEST(LauncherProcess, AnInstanceOutsideTheLaunchersPidNamespaceIsSeen)
{
    const std::string why = noPidNamespace();
    if (!why.empty())
        GTEST_SKIP() << why;
    using L = LauncherSandbox;
    EnvironmentValue bound("ZELTO_START_WINDOW_SECS", "5");
    const struct
    {
        const char* row;
        const char* end;
        std::vector<std::string> args;
    } rows[] = {
        {"a plain start", "quit", {}},
        {"a start handed to the instance", "handed", {"/restart"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        EnvironmentValue end("LAUNCHER_TEST_END", row.end);
        LauncherSandbox box;
        const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
        const std::string data = box.dataHome + "/Orvantis/Zelto";
        // The running instance, in this namespace.
        const pid_t instance = frozenInstance(data);
        ASSERT_GT(instance, 0);
        box.wrapper = {"/usr/bin/unshare", "--pid", "--fork", "--mount-proc"};

        const ChildResult result = box.run(row.args);
        kill(instance, SIGKILL);
        waitpid(instance, nullptr, 0);
        EXPECT_EQ(0, result.exitCode) << result.err;
        if (row.args.empty()) {
            EXPECT_EQ(previous + kLibrary, box.record().library) << result.err;
            EXPECT_NE(std::string::npos, result.err.find("another instance is running")) << result.err;
            EXPECT_EQ((std::set<std::string>{"libzelto.so"}), entries(trial));
        } else {
            EXPECT_EQ(trial + kLibrary, box.record().library) << result.err;
            EXPECT_FALSE(fs::exists(trial + "/.start_attempt")) << "counted";
        }
        EXPECT_FALSE(fs::exists(trial + "/.started"));
        EXPECT_FALSE(fs::exists(installation + "/refused_version"));
    }
}

// The process the launcher `parent` runs its program in; 0 when none.
pid_t childOf(pid_t parent)
{
    std::error_code error;
    for (fs::directory_iterator it("/proc", error); !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = LauncherSandbox::readFile(it->path().string() + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        long ppid = 0;
        fields >> state >> ppid;
        if (ppid == parent)
            return static_cast<pid_t>(std::atol(name.c_str()));
    }
    return 0;
}

// A program that says its window and the user's quit and ends before its
// launcher looks again is judged by what it said and left: the launcher,
// held still from the program's first word to its end, reads the channel
// and the marks once more after the end. Its window with a mark, or said
// on the channel alone, and the quit prove the folder.
TEST(LauncherProcess, AWindowSaidJustBeforeTheEndCounts)
{
    using L = LauncherSandbox;
    for (const char* said : {"quit", "unmarked"}) {
        SCOPED_TRACE(said);
        EnvironmentValue end("LAUNCHER_TEST_END", said);
        LauncherSandbox box;
        const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
        const std::string hold = box.root + "/hold";
        EnvironmentValue held("LAUNCHER_TEST_HOLD", hold.c_str());
        const pid_t launcher = box.start();
        ASSERT_TRUE(waitUntil([&] { return box.record().library == trial + kLibrary; }, 120000));
        const pid_t program = childOf(launcher);
        ASSERT_GT(program, 0);
        ASSERT_EQ(0, kill(launcher, SIGSTOP));
        int status = 0;
        ASSERT_EQ(launcher, waitpid(launcher, &status, WUNTRACED));
        L::writeFile(hold, "");
        // Ended, and not yet reaped by its stopped launcher.
        EXPECT_TRUE(waitUntil([&] {
            const std::string stat = L::readFile("/proc/" + std::to_string(program) + "/stat");
            return stat.find(") Z ") != std::string::npos;
        }, 120000));
        // A start again would load the folder's library once more.
        const size_t loads = box.loaded().size();
        kill(launcher, SIGCONT);
        EXPECT_EQ(0, waitForLauncher(launcher));
        EXPECT_EQ(loads, box.loaded().size()) << "started again";
        EXPECT_TRUE(fs::exists(trial + "/.started"));
        EXPECT_FALSE(fs::exists(trial + "/.start_attempt")) << "the proof leaves no record beside it";
        EXPECT_FALSE(fs::exists(trial + "/.start_failed"));
        EXPECT_FALSE(fs::exists(installation + "/refused_version"));
    }
}

// Only the user proves a folder: a quit the user asked for that the
// program says, or its window up for the up-time bound. A program that
// writes its own proof and ends, one whose handler of a passed-on SIGTERM
// runs its quit path, and a hidden start (the autostart's, which tries
// nothing) prove nothing.
TEST(LauncherProcess, OnlyTheUserOrTheUpTimeProvesAFolder)
{
    using L = LauncherSandbox;
    {
        SCOPED_TRACE("its own proof");
        EnvironmentValue end("LAUNCHER_TEST_END", "selfproven");
        LauncherSandbox box;
        const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
        const ChildResult result = box.run();
        EXPECT_EQ(trial + kLibrary, box.record().library) << result.err;
        EXPECT_FALSE(fs::exists(trial + "/.started"));
        EXPECT_EQ(0u, L::readFile(trial + "/.start_attempt").find("tries 1\n"));
    }
    {
        SCOPED_TRACE("a quit after a passed-on SIGTERM");
        EnvironmentValue end("LAUNCHER_TEST_END", "termquit");
        LauncherSandbox box;
        const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
        const pid_t launcher = box.start();
        ASSERT_TRUE(waitUntil([&] { return fs::exists(trial + "/.start_window"); }, 120000));
        kill(launcher, SIGTERM);
        EXPECT_EQ(0, waitForLauncher(launcher));
        EXPECT_FALSE(fs::exists(trial + "/.started"));
        EXPECT_FALSE(fs::exists(trial + "/.start_attempt")) << "a session's end counts nothing";
    }
    {
        SCOPED_TRACE("a hidden start");
        EnvironmentValue end("LAUNCHER_TEST_END", "up");
        EnvironmentValue soon("ZELTO_START_PROVEN_SECS", "1");
        LauncherSandbox box;
        const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
        for (const char* hidden : {"/hidden", "/HIDDEN"}) {
            const ChildResult result = box.run({hidden});
            EXPECT_EQ(previous + kLibrary, box.record().library) << result.err;
        }
        EXPECT_EQ((std::set<std::string>{"libzelto.so"}), entries(trial));

        // Up for the bound with its window: proven by the launcher while it runs.
        const pid_t launcher = box.start();
        EXPECT_TRUE(waitUntil([&] { return fs::exists(trial + "/.started"); }, 120000));
        kill(launcher, SIGKILL);
        waitForLauncher(launcher);
        EXPECT_TRUE(fs::exists(trial + "/.started"));
    }
    {
        SCOPED_TRACE("the user's quit");
        EnvironmentValue end("LAUNCHER_TEST_END", "quit");
        LauncherSandbox box;
        const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
        EXPECT_EQ(0, box.run().exitCode);
        EXPECT_TRUE(fs::exists(trial + "/.started"));
    }
}

// "No window needed" counts only beside a running instance: a program on
// trial that says it and ends with no instance there has failed to come
// up, and the folder before it runs in that same start.
TEST(LauncherProcess, NoWindowNeededWithNoInstanceIsAFailedStart)
{
    using L = LauncherSandbox;
    EnvironmentValue end("LAUNCHER_TEST_END", "handed");
    LauncherSandbox box;
    const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
    const ChildResult result = box.run();
    EXPECT_EQ(previous + kLibrary, box.record().library) << result.err;
    EXPECT_NE(std::string::npos, result.err.find(trial + ": the program ended without a window")) << result.err;
    EXPECT_EQ("1.0.0.0\n", L::readFile(installation + "/refused_version"));

    // The instance's lock held by the program on trial itself is no other
    // instance: no window within the bound, and the folder before it runs.
    EnvironmentValue self("LAUNCHER_TEST_END", "selfheld");
    EnvironmentValue bound("ZELTO_START_WINDOW_SECS", "3");
    LauncherSandbox selfBox;
    const auto folders = makeTrialFolders(selfBox, L::WithMain);
    const ChildResult selfResult = selfBox.run();
    EXPECT_EQ(folders.previous + kLibrary, selfBox.record().library) << selfResult.err;
    EXPECT_NE(std::string::npos, selfResult.err.find(folders.trial + ": the program made no window within 3 s"))
        << selfResult.err;
    EXPECT_EQ("1.0.0.0\n", L::readFile(folders.installation + "/refused_version"));
}

// A folder on trial runs only in its trial: a second start while another
// start tries it runs the newest proven folder, at once.
TEST(LauncherProcess, ASecondStartDuringATrialRunsTheProvenFolder)
{
    using L = LauncherSandbox;
    LauncherSandbox box;
    const auto [installation, previous, trial] = makeTrialFolders(box, L::HangsInMain);
    const pid_t first = box.start();
    ASSERT_TRUE(waitUntil([&] { return box.record().library == trial + kLibrary; }, 120000));
    const ChildResult second = box.run();
    EXPECT_EQ(0, second.exitCode) << second.err;
    EXPECT_EQ(previous + kLibrary, box.record().library) << second.err;
    EXPECT_NE(std::string::npos, second.err.find("another start is trying it")) << second.err;
    kill(first, SIGKILL);
    waitForLauncher(first);
}

// On X a window counts only when the launcher sees it shown: a program
// that says it has one and makes none, or hides it at once, has made no
// window; the bound holds and the folder before it runs in the same start.
// One whose window is shown for the up-time bound is proven.
TEST(LauncherProcess, OnXAWindowCountsOnlyWhenTheLauncherSeesItShown)
{
    if (!X11Session::missingTools(false, false).empty())
        GTEST_SKIP() << "no Xvfb";
    using L = LauncherSandbox;
    XDisplay x;
    ASSERT_TRUE(x.session.start(false));
    EnvironmentValue bound("ZELTO_START_WINDOW_SECS", "3");
    for (const char* said : {"claimexit", "claimhang", "xhidden"}) {
        SCOPED_TRACE(said);
        EnvironmentValue end("LAUNCHER_TEST_END", said);
        LauncherSandbox box;
        const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
        const ChildResult result = box.run();
        EXPECT_EQ(previous + kLibrary, box.record().library) << result.err;
        EXPECT_FALSE(fs::exists(trial + "/.started"));
        EXPECT_EQ("1.0.0.0\n", L::readFile(installation + "/refused_version"));
    }

    EnvironmentValue end("LAUNCHER_TEST_END", "xwindow");
    EnvironmentValue soon("ZELTO_START_PROVEN_SECS", "1");
    LauncherSandbox box;
    const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
    const pid_t launcher = box.start();
    EXPECT_TRUE(waitUntil([&] { return fs::exists(trial + "/.started"); }, 120000));
    kill(launcher, SIGKILL);
    waitForLauncher(launcher);
    EXPECT_TRUE(fs::exists(trial + "/.started"));
}

// A launcher started with SIGCHLD ignored (some desktops and shells hand it
// on so) still reads how the program on trial ended: a code of its own is
// passed on, not taken for 0.
TEST(LauncherProcess, TheProgramsEndIsReadWhenSIGCHLDComesIgnored)
{
    using L = LauncherSandbox;
    EnvironmentValue end("LAUNCHER_TEST_END", "outside");
    EnvironmentValue code("LAUNCHER_TEST_EXIT_CODE", "7");
    LauncherSandbox box;
    const auto [installation, previous, trial] = makeTrialFolders(box, L::WithMain);
    box.beforeStart = [] { return signal(SIGCHLD, SIG_IGN) != SIG_ERR; };
    const ChildResult result = box.run();
    EXPECT_EQ(2, result.exitCode) << result.err;
    EXPECT_EQ(trial + kLibrary, box.record().library) << result.err;
    EXPECT_NE(std::string::npos, result.err.find("the program ended with code 7")) << result.err;
}

// A start that tries nothing (a job, here) names only a folder that holds
// another version than the installed one: the copy a first start makes of
// the installed program offers nothing to try.
TEST(LauncherProcess, AStartThatTriesNothingNamesOnlyANewVersion)
{
    for (const char* job : {"/quit", "/install"}) {
        SCOPED_TRACE(job);
        LauncherSandbox box;
        const ChildResult first = box.run({job});
        EXPECT_EQ(std::string::npos, first.err.find("not trying")) << first.err;
    }
    LauncherSandbox box;
    const auto [installation, previous, trial] = makeTrialFolders(box, LauncherSandbox::WithMain);
    const ChildResult result = box.run({"/quit"});
    EXPECT_NE(std::string::npos, result.err.find("not trying " + trial + " now")) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("not trying " + previous)) << result.err;
}
