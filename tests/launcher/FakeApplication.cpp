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
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(FAKE_WITH_MAIN)
#include <xcb/xcb.h>
#endif

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void tellLauncher(const std::string& bytes)
{
    const char* channel = std::getenv("ZELTO_START_CHANNEL");
    if (channel && write(std::atoi(channel), bytes.data(), bytes.size()) < 0) {
    }
}

#if defined(FAKE_WITH_MAIN)
// A top-level window of this process on the display, mapped, named to the
// launcher as the program names its main window; then waits for the
// display to go, and ends as a program that lost it does (abort()).
// `hide` unmaps it again before it is named.
void showWindowUntilTheDisplayGoes(bool hide, const char* launcher = nullptr)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (!connection || xcb_connection_has_error(connection))
        _exit(70);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    static const char kName[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(kName) - 1, kName), nullptr);
    const uint32_t pid = static_cast<uint32_t>(getpid());
    if (atom)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
    std::free(atom);
    xcb_map_window(connection, window);
    if (hide)
        xcb_unmap_window(connection, window);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    tellLauncher("w" + std::to_string(window) + ";");
    if (FILE* file = std::fopen(".start_window", "w")) {
        std::fprintf(file, "pid %ld\n", static_cast<long>(getpid()));
        std::fclose(file);
    }
    while (!xcb_connection_has_error(connection)) {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        usleep(50000);
    }
    if (launcher) {
        // A crash handler's start of the crash dialog, once a display can
        // be opened again (the X server restarted).
        for (int i = 0; i < 1200; ++i) {
            xcb_connection_t* again = xcb_connect(nullptr, nullptr);
            const bool up = again && !xcb_connection_has_error(again);
            if (again)
                xcb_disconnect(again);
            if (up)
                break;
            usleep(50000);
        }
        const std::string pid = std::to_string(getpid());
        execl(launcher, launcher, "/crashdialog", pid.c_str(), static_cast<char*>(nullptr));
    }
    abort();
}
#endif

[[maybe_unused]] void quitOnTerm(int)
{
    // A release whose own handler of the session's signal runs its quit
    // path: it says the user quit, and ends normally.
    tellLauncher("q");
    _exit(0);
}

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
    // The notice of a version that could not be tried is shown over the
    // window and then marked told in the registry, as the program does;
    // a start handed to a running instance (LAUNCHER_TEST_NOTICE "unshown")
    // shows and marks nothing.
    const char* untried = std::getenv("ZELTO_UNTRIED_VERSION");
    const char* notice = std::getenv("LAUNCHER_TEST_NOTICE");
    const char* registry = std::getenv("ZELTO_REGISTRY_DIR");
    if (untried && registry && !(notice && std::string(notice) == "unshown")) {
        const std::string hive = std::string(registry) + "/current_user.json";
        std::string text;
        if (FILE* in = std::fopen(hive.c_str(), "r")) {
            char buffer[4096];
            size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof(buffer), in)) > 0)
                text.append(buffer, got);
            std::fclose(in);
        }
        const std::string id = "\"ZD_CURID\"";
        const size_t at = text.find(id);
        if (at != std::string::npos && text.find("ZD_UNTRIED_TOLD") == std::string::npos) {
            text.insert(at, "\"ZD_UNTRIED_TOLD\": \"" + std::string(untried) + "\", ");
            if (FILE* out = std::fopen(hive.c_str(), "w")) {
                std::fwrite(text.data(), 1, text.size(), out);
                std::fclose(out);
            }
        }
    }
#if defined(FAKE_HANGS_IN_MAIN)
    for (;;)
        pause();
#endif
    // The crash dialog waits for a person.
    if (argc > 1 && std::string(argv[1]) == "/crashdialog")
        for (;;)
            pause();
    // The program's marks in a folder on trial, as LAUNCHER_TEST_END says
    // its start ends: "quit" (the default: its window, then a quit the user
    // asked for, said to the launcher), "selfproven" (its window, then its
    // own proof mark and an end by itself; "selfprovenup": the mark, then
    // waits), "termquit" (its window, then
    // waits; a SIGTERM runs its quit path), "up" (its window, then waits),
    // "xwindow" or "xhidden" (a real window on the display, hidden again at
    // once for "xhidden", until the display goes), "xcrash" (that window,
    // then the crash dialog's start once a display is up again), "claimhang" or
    // "claimexit" (a window said on the channel, none made, then hangs or
    // returns), "outside" (its window, then an end
    // from outside that proves nothing), "handed" (handed to the running
    // instance, no window by design), "selfheld" (it holds the instance's
    // lock itself, says it needs no window, and stays), "windowless" (no
    // window, no mark) or
    // "child" (a process it started makes the window, and main returns),
    // "unmarked" (its window told on the channel only, as where the mark
    // cannot be written, then a quit), "exit" or "_exit" (no window, and
    // main calls that function), or
    // "leftover" (no window, and a process it started stays, holding what
    // it inherited, its pid appended to LAUNCHER_TEST_LEFTOVERS).
    const std::string end = std::getenv("LAUNCHER_TEST_END") ? std::getenv("LAUNCHER_TEST_END") : "quit";
    // With LAUNCHER_TEST_HOLD, the marks wait until that file exists: a
    // test holds the launcher meanwhile, so that the whole end passes
    // before it looks again.
    if (const char* hold = std::getenv("LAUNCHER_TEST_HOLD")) {
        while (access(hold, F_OK) != 0)
            usleep(10000);
    }
    if (access(".start_attempt", F_OK) == 0) {
        auto mark = [](const char* name, pid_t pid) {
            if (FILE* file = std::fopen(name, "w")) {
                std::fprintf(file, "pid %ld\n", static_cast<long>(pid));
                std::fclose(file);
            }
        };
        if (end == "termquit")
            signal(SIGTERM, quitOnTerm);
        if (end == "quit" || end == "outside" || end == "unmarked" || end == "selfproven" || end == "termquit"
            || end == "up" || end == "selfprovenup") {
            if (end != "unmarked")
                mark(".start_window", getpid());
            tellLauncher("w");
        }
        if (end == "quit" || end == "unmarked")
            tellLauncher("q");
        if (end == "selfproven" || end == "selfprovenup")
            mark(".started", getpid());
        if (end == "claimhang" || end == "claimexit")
            tellLauncher("w");
        if (end == "termquit" || end == "up" || end == "claimhang" || end == "selfprovenup")
            for (;;)
                pause();
#if defined(FAKE_WITH_MAIN)
        if (end == "xwindow" || end == "xhidden")
            showWindowUntilTheDisplayGoes(end == "xhidden");
        if (end == "xcrash")
            showWindowUntilTheDisplayGoes(false, argv[0]);
#endif
        if (end == "handed") {
            // The running instance it hands its start to, made here when
            // LAUNCHER_TEST_INSTANCE names the file for its pid: it holds
            // the data folder's lock until it is ended.
            if (const char* instance = std::getenv("LAUNCHER_TEST_INSTANCE")) {
                const std::string data = std::string(std::getenv("XDG_DATA_HOME")) + "/Orvantis/Zelto";
                int ready[2];
                if (pipe(ready) != 0)
                    return 5;
                if (fork() == 0) {
                    close(ready[0]);
                    setsid();
                    const int null = open("/dev/null", O_WRONLY);
                    dup2(null, 1);
                    dup2(null, 2);
                    if (const char* channel = std::getenv("ZELTO_START_CHANNEL"))
                        close(std::atoi(channel));
                    const int fd = open(data.c_str(), O_RDONLY | O_DIRECTORY);
                    if (fd < 0 || flock(fd, LOCK_EX) != 0)
                        _exit(1);
                    if (FILE* file = std::fopen(instance, "w")) {
                        std::fprintf(file, "%ld\n", static_cast<long>(getpid()));
                        std::fclose(file);
                    }
                    if (write(ready[1], "r", 1) < 0) {
                    }
                    close(ready[1]);
                    sleep(120);
                    _exit(0);
                }
                close(ready[1]);
                char byte = 0;
                if (read(ready[0], &byte, 1) != 1)
                    return 5;
                close(ready[0]);
            }
            mark(".start_no_window", getpid());
            tellLauncher("n");
        }
        if (end == "selfheld") {
            // It takes the data folder's lock itself, as the instance does,
            // says it needs no window, and stays.
            const std::string data = std::string(std::getenv("XDG_DATA_HOME")) + "/Orvantis/Zelto";
            const int fd = open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0)
                return 6;
            tellLauncher("n");
            for (;;)
                pause();
        }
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
    if (end == "leftover") {
        const pid_t leftover = fork();
        if (leftover == 0) {
            // Off the test's pipes, which it waits on; everything else kept.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            sleep(120);
            _exit(0);
        }
        // Listed before main returns, so that the list is whole once the
        // launcher has ended.
        if (const char* leftovers = std::getenv("LAUNCHER_TEST_LEFTOVERS"); leftovers && leftover > 0) {
            if (FILE* file = std::fopen(leftovers, "a")) {
                std::fprintf(file, "%ld\n", static_cast<long>(leftover));
                std::fclose(file);
            }
        }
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
