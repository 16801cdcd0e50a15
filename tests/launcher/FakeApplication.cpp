// Stands in for the application library in the launcher's tests. Its
// constructor appends the library's path to the file named by
// LAUNCHER_TEST_MARKS (and the variants that die or hang on load then end
// the process with 1 or never return); the variants with main write the
// current directory, the library's path, the arguments and the version the
// launcher told them it could not try to the file named by
// LAUNCHER_TEST_RECORD, leave the marks the program leaves in a folder on
// trial (as LAUNCHER_TEST_END says; the variant that hangs in main leaves
// none) and end with LAUNCHER_TEST_EXIT_CODE (0 without it). A window is
// also told on the launcher's channel, as the program tells it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string libraryPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryPath), &info) && info.dli_fname)
        return info.dli_fname;
    return "?";
}

__attribute__((constructor)) void onLoad()
{
    if (const char* marks = std::getenv("LAUNCHER_TEST_MARKS")) {
        if (FILE* file = std::fopen(marks, "a")) {
            std::fprintf(file, "%s\n", libraryPath().c_str());
            std::fclose(file);
        }
    }
#if defined(FAKE_DIES_ON_LOAD)
    // As a library that ends the process while it is loaded.
    _exit(1);
#elif defined(FAKE_CRASHES_ON_LOAD)
    raise(SIGSEGV);
#elif defined(FAKE_HANGS_ON_LOAD)
    for (;;)
        pause();
#endif
}

#if defined(FAKE_DIES_ON_LOAD)
#define FAKE_VERSION "2.0.0.0"
#elif defined(FAKE_HANGS_ON_LOAD) || defined(FAKE_HANGS_IN_MAIN) || defined(FAKE_CRASHES_ON_LOAD)
#define FAKE_VERSION "3.0.0.0"
#else
#define FAKE_VERSION "1.0.0.0"
#endif
// The version mark the build puts in the application library, with room
// for any version text.
__attribute__((section("zelto_version"), used)) const char kFakeVersionMark[32] = FAKE_VERSION;

} // namespace

#if defined(FAKE_WITH_MAIN) || defined(FAKE_NEEDS_MISSING) || defined(FAKE_DIES_ON_LOAD) \
    || defined(FAKE_HANGS_ON_LOAD) || defined(FAKE_HANGS_IN_MAIN) || defined(FAKE_CRASHES_ON_LOAD)
#if defined(FAKE_NEEDS_MISSING)
extern "C" int launcherFakeDependency();
extern "C" __attribute__((visibility("default"))) int launcherNeedsDependency()
{
    return launcherFakeDependency();
}
#endif

// Arguments are written one per line, each as its length and its bytes, so
// that blanks and empty arguments show.
extern "C" __attribute__((visibility("default"))) int main(int argc, char** argv)
{
    const char* recordPath = std::getenv("LAUNCHER_TEST_RECORD");
    if (!recordPath)
        return 3;
    // Written aside and renamed into place: a test that waits for the
    // record never reads half of it.
    const std::string partPath = std::string(recordPath) + ".part";
    FILE* file = std::fopen(partPath.c_str(), "w");
    if (!file)
        return 4;
    char cwd[PATH_MAX];
    std::fprintf(file, "cwd %s\n", getcwd(cwd, sizeof(cwd)) ? cwd : "?");
    std::fprintf(file, "library %s\n", libraryPath().c_str());
    std::fprintf(file, "argc %d\n", argc);
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        std::fprintf(file, "arg %zu %s\n", arg.size(), arg.c_str());
    }
    std::fprintf(file, "end %s\n", argv[argc] ? "not null" : "null");
    if (const char* untried = std::getenv("ZELTO_UNTRIED_VERSION"))
        std::fprintf(file, "untried %s\n", untried);
    if (std::fclose(file) != 0 || std::rename(partPath.c_str(), recordPath) != 0)
        return 4;
#if defined(FAKE_HANGS_IN_MAIN)
    for (;;)
        pause();
#endif
    // The program's marks in a folder on trial, as LAUNCHER_TEST_END says
    // its start ends: "quit" (the default: its window, then a quit the user
    // asked for, which proves the folder), "outside" (its window, then an end
    // from outside that proves nothing), "handed" (handed to the running
    // instance, no window by design), "windowless" (no window, no mark) or
    // "child" (a process it started makes the window, and main returns),
    // "unmarked" (its window told on the channel only, as where the mark
    // cannot be written, then a quit), "exit" or "_exit" (no window, and
    // main calls that function), or
    // "leftover" (no window, and a process it started stays, holding what
    // it inherited, its pid appended to LAUNCHER_TEST_LEFTOVERS).
    const std::string end = std::getenv("LAUNCHER_TEST_END") ? std::getenv("LAUNCHER_TEST_END") : "quit";
    if (access(".start_attempt", F_OK) == 0) {
        auto mark = [](const char* name, pid_t pid) {
            if (FILE* file = std::fopen(name, "w")) {
                std::fprintf(file, "pid %ld\n", static_cast<long>(pid));
                std::fclose(file);
            }
        };
        if (end == "quit" || end == "outside" || end == "unmarked") {
            if (end != "unmarked")
                mark(".start_window", getpid());
            const char* channel = std::getenv("ZELTO_START_CHANNEL");
            if (channel && write(std::atoi(channel), "w", 1) < 0) {
            }
        }
        if (end == "quit")
            mark(".started", getpid());
        if (end == "handed")
            mark(".start_no_window", getpid());
        if (end == "child") {
            const pid_t child = fork();
            if (child == 0) {
                mark(".start_window", getpid());
                _exit(0);
            }
            waitpid(child, nullptr, 0);
        }
    }
    const char* code = std::getenv("LAUNCHER_TEST_EXIT_CODE");
    const int result = code ? std::atoi(code) : 0;
    if (end == "exit")
        std::exit(result);
    if (end == "_exit")
        _exit(result);
    if (end == "leftover" && fork() == 0) {
        // Off the test's pipes, which it waits on; everything else kept.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (const char* leftovers = std::getenv("LAUNCHER_TEST_LEFTOVERS")) {
            if (FILE* file = std::fopen(leftovers, "a")) {
                std::fprintf(file, "%ld\n", static_cast<long>(getpid()));
                std::fclose(file);
            }
        }
        sleep(120);
        _exit(0);
    }
    return result;
}
#elif defined(FAKE_HIDDEN_MAIN)
extern "C" __attribute__((visibility("hidden"), used)) int main(int, char**)
{
    return 0;
}
#elif defined(FAKE_MAIN_OBJECT)
// Data, not a function, under the name main.
__attribute__((visibility("default"))) int mainObject __asm__("main") = 5;
#else
extern "C" __attribute__((visibility("default"))) int notMain(int, char**)
{
    return 0;
}
#endif
