// The launcher's failures reach a person started from the desktop menu: the
// message in a box as well as on standard error.
#include "ErrorBox.h"
#include "LauncherSandbox.h"
#include "X11Session.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Puts the named variables back as they were.
class KeptEnvironment
{
public:
    // Declare one before the first change to the named variables. The values are read here and
    // written back by the destructor, which also runs when a failed ASSERT or a skip leaves the
    // test early.
    explicit KeptEnvironment(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            const char* value = std::getenv(name.c_str());
            // The flag keeps an unset variable apart from one set to an empty text, which getenv()
            // alone tells by a null pointer.
            m_values[name] = value ? std::make_pair(true, std::string(value)) : std::make_pair(false, std::string());
        }
    }
    ~KeptEnvironment()
    {
        for (const auto& [name, value] : m_values) {
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::pair<bool, std::string>> m_values;
};

// An empty text in a table row means "not set": the row {"", ":5", ""} leaves only DISPLAY in the
// environment.
void setOrUnset(const char* name, const char* value)
{
    if (*value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

// A program's whole standard output.
std::string outputOf(const std::vector<std::string>& args)
{
    int out = -1;
    const pid_t pid = X11Session::spawn(args, -1, true, &out);
    std::string text;
    // A failed spawn gives the same empty text as a program that printed nothing, so a polling
    // caller just asks again.
    if (pid <= 0)
        return text;
    char buffer[256];
    ssize_t n;
    // Read to the end before waitpid(): a program with more output than the pipe holds would
    // otherwise block on its write and never end.
    while ((n = read(out, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(out);
    waitpid(pid, nullptr, 0);
    return text;
}

// Starts a program whose standard error goes to `err`.
pid_t startWithErrors(const std::string& program, const std::vector<std::string>& args, int& err)
{
    int pipeFds[2];
    // Both pipe ends close at exec, but the copy dup2() makes on descriptor 2 does not inherit
    // that flag and stays open in the program.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 2);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv() fails. _exit() keeps the forked copy of the test from running
        // the parent's exit handlers.
        _exit(127);
    }
    // While this process held the write end, a read from `err` would never come to an end of file.
    close(pipeFds[1]);
    err = pipeFds[0];
    return pid;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the clock, so it runs at least once, and its own running time
    // counts towards the limit.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace

TEST(LauncherErrorBox, ShownOnlyWhereADisplayShowsIt)
{
    KeptEnvironment kept({"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
    const struct {
        const char* platform;
        const char* display;
        const char* wayland;
        bool seen;
    } rows[] = {
        {"", ":5", "", true},
        {"", "", "wayland-0", true},
        {"xcb", ":5", "", true},
        {"", "", "", false},
        {"xcb", "", "", false},
        {"offscreen", ":5", "", false},
        {"offscreen:fontengine=freetype", ":5", "wayland-0", false},
        {"minimal", ":5", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.platform) + " " + row.display + " " + row.wayland);
        setOrUnset("QT_QPA_PLATFORM", row.platform);
        setOrUnset("DISPLAY", row.display);
        setOrUnset("WAYLAND_DISPLAY", row.wayland);
        EXPECT_EQ(row.seen, ErrorBox::canBeSeen());
    }
}

TEST(LauncherErrorBox, AFailedStartShowsItsMessageInABoxUntilOK)
{
    const std::string missing = X11Session::missingTools(false, true);
    if (!missing.empty())
        GTEST_SKIP() << missing << " missing (scripts/setup-deps.sh installs them)";
    // Made before the session, so destroyed after it: the variables go back once the X server is
    // no longer in use.
    KeptEnvironment kept({"QT_QPA_PLATFORM", "DISPLAY", "XDG_RUNTIME_DIR", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"});
    LauncherSandbox box;
    LauncherSandbox::makeProgramFolder(box.installedLibs, LauncherSandbox::NoLibrary);
    X11Session session;
    ASSERT_TRUE(session.start(false));

    int err = -1;
    const pid_t launcher = startWithErrors(box.launcher, {"/nocopy"}, err);
    ASSERT_GT(launcher, 0);
    std::string window;
    int status = 0;
    bool ended = false;
    ASSERT_TRUE(waitFor([&] {
        // Looked at first, so that a launcher that dies early ends the wait at once. Both outcomes
        // return true; `ended` tells them apart.
        if (waitpid(launcher, &status, WNOHANG) == launcher) {
            ended = true;
            return true;
        }
        window = outputOf({"xdotool", "search", "--onlyvisible", "--name", "^Zelto Loader$"});
        // xdotool prints one window id per line, and only the first is kept. Without a newline the
        // text stays whole, so empty stays empty.
        window = window.substr(0, window.find('\n'));
        return !window.empty();
    }, 30000));
    ASSERT_FALSE(ended) << "the launcher ended without a box";

    // The box waits for its OK.
    outputOf({"xdotool", "windowfocus", "--sync", window});
    outputOf({"xdotool", "key", "Return"});
    ASSERT_TRUE(waitFor([&] { return waitpid(launcher, &status, WNOHANG) == launcher; }, 30000));
    ASSERT_TRUE(WIFEXITED(status));
    // 255 is the code for a library that cannot be found; a library without its entry point gives
    // 254.
    EXPECT_EQ(255, WEXITSTATUS(status));
    std::string errors;
    char buffer[256];
    ssize_t n;
    // The launcher has ended, so the pipe gives what it still holds and then an end of file.
    while ((n = read(err, buffer, sizeof buffer)) > 0)
        errors.append(buffer, static_cast<size_t>(n));
    close(err);
    EXPECT_NE(std::string::npos,
              errors.find("Zelto Loader: Unable to find libzelto.so, please reinstall the application"))
        << errors;
}
