#pragma once

#include "ChildProcess.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A private world for one launcher run, in a folder of its own under
// TMPDIR: a home with its own data and configuration folders and registry
// files, and an installed program
// (install/zelto_loader with install/libs/libzelto.so). The environment of
// this process points there while the sandbox lives, so that the launcher
// started as a child sees only it.
class LauncherSandbox
{
public:
    // What a program folder's libzelto.so is.
    enum Library {
        WithMain,       // exports main, records what it received
        WithoutMain,    // exports other functions only
        HiddenMain,     // has main, not exported
        MainObject,     // exports data named main
        NeedsMissing,   // exports main, but a library it needs is absent
        DiesOnLoad,     // exports main, but ends the process with 1 when loaded
        HangsOnLoad,    // exports main, but its loading never ends
        HangsInMain,    // exports main, which never returns nor makes a window
        CrashesOnLoad,  // exports main, but crashes (SIGSEGV) when loaded
        NoLibrary,      // no libzelto.so at all
        Empty,          // an empty file
        Truncated,      // the first part of a real library
        Garbage,        // "\x7f" "ELF" followed by noise
        LibraryFolder,  // a folder named libzelto.so
        Fifo,           // a named pipe named libzelto.so
        NotAFolder,     // the program folder is a file
    };

    LauncherSandbox();
    ~LauncherSandbox();
    LauncherSandbox(const LauncherSandbox&) = delete;
    LauncherSandbox& operator=(const LauncherSandbox&) = delete;

    std::string root;
    std::string launcher;       // install/zelto_loader
    std::string installedLibs;  // install/libs
    std::string dataHome;       // XDG_DATA_HOME
    std::string registryDir;    // ZELTO_REGISTRY_DIR
    std::string registryFile;   // its current_user.json
    // When set, the launcher runs with this folder mounted noexec.
    std::string noExecFolder;
    // When set, runs in the launcher's process before the launcher does
    // (a mount of its own: a folder read-only or full); false fails the run.
    std::function<bool()> beforeStart;
    // When set, run() starts the launcher through this program and its
    // arguments (the launcher's path and arguments follow them).
    std::vector<std::string> wrapper;

    ChildResult run(const std::vector<std::string>& args = {}) const;
    // The launcher as a process of its own that the test waits for or ends.
    pid_t start(const std::vector<std::string>& args = {}) const;

    // The installation folder of an identifier.
    std::string installationFolder(const std::string& id) const;
    // Stores a literal hive text for the current user.
    void writeRegistry(const std::string& text) const;
    // A hive holding ZD_CURID = id.
    void storeId(const std::string& id) const;
    // ZD_CURID as the launcher stored it, or empty.
    std::string storedId() const;

    // Makes `folder` a program folder with that library (replacing it).
    static void makeProgramFolder(const std::string& folder, Library library);
    // A real library's path for one of the kinds that are one.
    static std::string fakeLibrary(Library library);

    // What the last main received; `ran` is false when no main wrote it.
    struct Record
    {
        bool ran = false;
        std::string cwd;
        std::string library;
        std::vector<std::string> argv;
        bool nullTerminated = false;
        std::string untried;  // the version the launcher could not try, as it told the program
    };
    Record record() const;
    // The libraries whose constructors ran, in order.
    std::vector<std::string> loaded() const;

    // Ends every process still running this sandbox's launcher (one a
    // program left behind, one a failed test did not wait for), and waits
    // until each is gone. The sandbox does it when it goes.
    void stopLeftovers() const;

    static std::string readFile(const std::string& path);
    static void writeFile(const std::string& path, const std::string& bytes);

private:
    std::string m_record;
    std::string m_marks;
    // The values the sandbox's variables had before it, put back when it
    // goes; unset where they were unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_before;
};
