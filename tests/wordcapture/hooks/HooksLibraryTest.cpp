#include <gtest/gtest.h>

#include "X11Session.h"

#include <X11/Xlib.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using InstallFn = unsigned char (*)(int, int, int, int);
using UninstallFn = void (*)();

struct Record
{
    std::int64_t message = -1, kind = -1, point = -1;
    int x() const { return static_cast<std::int16_t>(point & 0xFFFF); }
    int y() const { return static_cast<std::int16_t>((point >> 16) & 0xFFFF); }
};

class HooksLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_library = dlopen(ZELTO_PROGRAM_DIR "/libOrvantisHooks.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        install = reinterpret_cast<InstallFn>(dlsym(m_library, "Install"));
        uninstall = reinterpret_cast<UninstallFn>(dlsym(m_library, "Uninstall"));
        ASSERT_TRUE(install && uninstall);
        ASSERT_EQ(pipe2(m_pipe, O_CLOEXEC), 0);
    }

    void TearDown() override
    {
        if (uninstall)
            uninstall();
        unsetenv("ZELTO_HOOKS_SCRIPT");
        close(m_pipe[0]);
        close(m_pipe[1]);
    }

    // The next record, or none (message -1) after the time limit.
    Record next(int timeoutMsecs = 3000)
    {
        Record record;
        pollfd p = {m_pipe[0], POLLIN, 0};
        if (poll(&p, 1, timeoutMsecs) == 1) {
            std::int64_t raw[3];
            if (read(m_pipe[0], raw, sizeof raw) == static_cast<ssize_t>(sizeof raw))
                record = {raw[0], raw[1], raw[2]};
        }
        return record;
    }

    int notifyFd() const { return m_pipe[1]; }

    InstallFn install = nullptr;
    UninstallFn uninstall = nullptr;

private:
    void* m_library = nullptr;
    int m_pipe[2] = {-1, -1};
};

// ---- the scripted mode (no X server) --------------------------------------

class PrivateFifo
{
public:
    explicit PrivateFifo(mode_t folderMode)
    {
        char folder[] = "/tmp/zelto-hooks-XXXXXX";
        dir = mkdtemp(folder);
        chmod(dir.c_str(), folderMode);
        path = dir + "/script";
        mkfifo(path.c_str(), 0600);
    }
    ~PrivateFifo()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    void write(const std::string& lines)
    {
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        close(fd);
    }
    std::string dir, path;
};

TEST_F(HooksLibraryTest, ScriptedLinesBecomeRecords)
{
    PrivateFifo fifo(0700);
    setenv("ZELTO_HOOKS_SCRIPT", fifo.path.c_str(), 1);
    ASSERT_EQ(install(notifyFd(), 1024, 0x11, 0x0204), 1);

    fifo.write("capture 16 -10\nnonsense\nreinstall\n");
    Record r = next();
    EXPECT_EQ(r.message, 1024);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.point, (std::int64_t{0xFFF6} << 16) | 16);
    EXPECT_EQ(r.x(), 16);
    EXPECT_EQ(r.y(), -10);
    EXPECT_EQ(next().kind, 1);
    // The writer went away between lines: the library keeps reading.
    fifo.write("show\n");
    EXPECT_EQ(next().kind, 2);
    fifo.write("capture -5 20\n");
    r = next();
    EXPECT_EQ(r.x(), -5);
    EXPECT_EQ(r.y(), 20);
}

TEST_F(HooksLibraryTest, ScriptOutsideAPrivateFolderIsRefused)
{
    PrivateFifo fifo(0755);
    setenv("ZELTO_HOOKS_SCRIPT", fifo.path.c_str(), 1);
    EXPECT_EQ(install(notifyFd(), 1024, 0x11, 0x0204), 0);
    setenv("ZELTO_HOOKS_SCRIPT", (fifo.dir + "/missing").c_str(), 1);
    EXPECT_EQ(install(notifyFd(), 1024, 0x11, 0x0204), 0);
}

TEST_F(HooksLibraryTest, WithoutADisplayInstallFails)
{
    const std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", ":9999", 1);
    EXPECT_EQ(install(notifyFd(), 1024, 0x11, 0x0204), 0);
    setenv("DISPLAY", saved.c_str(), 1);
}

// ---- the real mode under Xvfb ---------------------------------------------

class HooksOnXTest : public HooksLibraryTest
{
protected:
    void SetUp() override
    {
        const std::string missing = X11Session::missingTools(false, true);
        if (!missing.empty())
            GTEST_SKIP() << "needs " << missing << " (scripts/setup-deps.sh installs them)";
        HooksLibraryTest::SetUp();
        ASSERT_TRUE(session.start(false));
    }

    X11Session session;
};

TEST_F(HooksOnXTest, CombinationAtThePointIsReported)
{
    struct Row
    {
        int virtualKey, mouseMessage;
        const char* key;
        const char* button;
    };
    const Row rows[] = {
        {0x11, 0x0204, "ctrl", "3"},
        {0xA0, 0x0204, "shift", "3"},
        {0xA4, 0x0204, "alt", "3"},
        {0x5B, 0x0201, "super", "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        ASSERT_EQ(install(notifyFd(), 1024, row.virtualKey, row.mouseMessage), 1);
        ASSERT_EQ(X11Session::run({"xdotool", "keydown", row.key, "mousemove", "300", "200", "click", row.button,
                                   "keyup", row.key}),
                  0);
        const Record r = next();
        EXPECT_EQ(r.message, 1024);
        EXPECT_EQ(r.kind, 0);
        EXPECT_EQ(r.x(), 300);
        EXPECT_EQ(r.y(), 200);
        uninstall();
    }
}

TEST_F(HooksOnXTest, OtherClicksAndKeysAreIgnored)
{
    ASSERT_EQ(install(notifyFd(), 1024, 0x11, 0x0204), 1);
    // Without the key, with the wrong button, and the key released before the click.
    ASSERT_EQ(X11Session::run({"xdotool", "mousemove", "100", "100", "click", "3"}), 0);
    ASSERT_EQ(X11Session::run({"xdotool", "keydown", "ctrl", "click", "1", "keyup", "ctrl"}), 0);
    ASSERT_EQ(X11Session::run({"xdotool", "keydown", "ctrl", "keyup", "ctrl", "click", "3"}), 0);
    EXPECT_EQ(next(500).message, -1);
    // A second Install changes the combination of the running hooks.
    ASSERT_EQ(install(notifyFd(), 1024, 0x11, 0x0201), 1);
    ASSERT_EQ(X11Session::run({"xdotool", "keydown", "ctrl", "mousemove", "40", "50", "click", "1", "keyup", "ctrl"}), 0);
    const Record r = next();
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.x(), 40);
}

TEST_F(HooksOnXTest, ReportsWhileAnotherProgramHoldsAGrab)
{
    ASSERT_EQ(install(notifyFd(), 1024, 0x11, 0x0204), 1);
    Display* d = XOpenDisplay(session.display.c_str());
    ASSERT_NE(d, nullptr);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 200, 0, 0, 0);
    XMapRaised(d, w);
    XSync(d, False);
    int grabbed = GrabNotViewable;
    for (int i = 0; i < 1500 && grabbed != GrabSuccess; ++i) {
        grabbed = XGrabPointer(d, w, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        usleep(20000);
    }
    ASSERT_EQ(grabbed, GrabSuccess);
    ASSERT_EQ(XGrabKeyboard(d, w, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XSync(d, False);
    ASSERT_EQ(X11Session::run({"xdotool", "keydown", "ctrl", "mousemove", "120", "80", "click", "3", "keyup", "ctrl"}),
              0);
    const Record r = next();
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.x(), 120);
    EXPECT_EQ(r.y(), 80);
    XCloseDisplay(d);
}

// A window of another program under the pointer, which counts the button
// presses it gets.
class OtherProgramWindow
{
public:
    explicit OtherProgramWindow(const std::string& display) : m_display(XOpenDisplay(display.c_str()))
    {
        if (!m_display)
            return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 600, 400, 0, 0, 0);
        XSelectInput(m_display, m_window, ButtonPressMask | ButtonReleaseMask | ExposureMask);
        XMapRaised(m_display, m_window);
        XEvent ev;
        do {
            XNextEvent(m_display, &ev);
        } while (ev.type != Expose);
    }
    ~OtherProgramWindow()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display != nullptr; }

    // The key's code for xdotool: given a key name, xdotool presses left
    // Shift along with right Shift.
    std::string keycode(const std::string& keysymName) const
    {
        return std::to_string(XKeysymToKeycode(m_display, XStringToKeysym(keysymName.c_str())));
    }

    // The buttons of the presses that came in until the middle button's
    // press, which a test clicks last: the X server delivers in order.
    std::string pressesUntilMiddle()
    {
        std::string buttons;
        for (;;) {
            pollfd p = {ConnectionNumber(m_display), POLLIN, 0};
            if (!XPending(m_display) && poll(&p, 1, 10000) != 1)
                return buttons + "(no middle click)";
            XEvent ev;
            XNextEvent(m_display, &ev);
            if (ev.type != ButtonPress)
                continue;
            if (ev.xbutton.button == 2)
                return buttons;
            buttons += std::to_string(ev.xbutton.button);
        }
    }

private:
    Display* m_display = nullptr;
    Window m_window = None;
};

// The combination's click is taken and captured: the other program never
// gets it, whatever locks are on, while every other click reaches it and is
// not captured: another modifier held too, or only the modifier's other key
// (the right Shift of a left-Shift combination).
TEST_F(HooksOnXTest, TheCombinationsClickReachesNoOtherProgram)
{
    OtherProgramWindow other(session.display);
    ASSERT_TRUE(other.isOpen());
    struct Row
    {
        const char* name;
        int virtualKey, mouseMessage;
        std::vector<std::string> keys;   // held during the click
        const char* button;
        bool captured;
    };
    const Row rows[] = {
        {"ctrl right", 0x11, 0x0204, {"Control_L"}, "3", true},
        {"right ctrl right", 0x11, 0x0204, {"Control_R"}, "3", true},
        {"plain right", 0x11, 0x0204, {}, "3", false},
        {"ctrl left", 0x11, 0x0204, {"Control_L"}, "1", false},
        {"ctrl shift right", 0x11, 0x0204, {"Control_L", "Shift_L"}, "3", false},
        {"left shift right", 0xA0, 0x0204, {"Shift_L"}, "3", true},
        {"right shift right", 0xA0, 0x0204, {"Shift_R"}, "3", false},
        {"alt right", 0xA4, 0x0204, {"Alt_L"}, "3", true},
        {"super left", 0x5B, 0x0201, {"Super_L"}, "1", true},
        {"right super left", 0x5B, 0x0201, {"Super_R"}, "1", false},
        {"plain left", 0x5B, 0x0201, {}, "1", false},
    };
    // With no lock on, with Num Lock, and with Caps Lock and Num Lock.
    for (const char* lock : {"", "Num_Lock", "Caps_Lock"}) {
        if (*lock) {
            ASSERT_EQ(X11Session::run({"xdotool", "key", lock}), 0);
        }
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " " + lock);
            ASSERT_EQ(install(notifyFd(), 1024, row.virtualKey, row.mouseMessage), 1);
            std::vector<std::string> args = {"xdotool", "mousemove", "300", "200"};
            for (const std::string& key : row.keys)
                args.insert(args.end(), {"keydown", other.keycode(key)});
            args.insert(args.end(), {"click", row.button});
            for (const std::string& key : row.keys)
                args.insert(args.end(), {"keyup", other.keycode(key)});
            args.insert(args.end(), {"click", "2"});
            ASSERT_EQ(X11Session::run(args), 0);
            EXPECT_EQ(other.pressesUntilMiddle(), row.captured ? "" : row.button);
            const Record r = next(row.captured ? 3000 : 300);
            EXPECT_EQ(r.kind, row.captured ? 0 : -1);
            // The same click without the key still reaches the program.
            ASSERT_EQ(X11Session::run({"xdotool", "click", row.button, "click", "2"}), 0);
            EXPECT_EQ(other.pressesUntilMiddle(), row.button);
            uninstall();
        }
    }
}

// A new combination takes its own click at once and gives the old one back;
// after Uninstall no click is taken.
TEST_F(HooksOnXTest, TheTakenClickFollowsTheCombination)
{
    OtherProgramWindow other(session.display);
    ASSERT_TRUE(other.isOpen());
    auto ctrlClick = [](const char* button) {
        return X11Session::run({"xdotool", "mousemove", "300", "200", "keydown", "ctrl", "click", button, "keyup",
                                "ctrl", "click", "2"});
    };
    ASSERT_EQ(install(notifyFd(), 1024, 0x11, 0x0204), 1);
    ASSERT_EQ(ctrlClick("3"), 0);
    EXPECT_EQ(other.pressesUntilMiddle(), "");
    EXPECT_EQ(next().kind, 0);
    ASSERT_EQ(install(notifyFd(), 1024, 0x11, 0x0201), 1);
    // The listener applies it on its own thread: a left click taken shows it.
    bool taken = false;
    for (int i = 0; i < 50 && !taken; ++i) {
        ASSERT_EQ(ctrlClick("1"), 0);
        taken = other.pressesUntilMiddle().empty();
    }
    ASSERT_TRUE(taken);
    while (next(300).kind == 0) {
    }
    ASSERT_EQ(ctrlClick("3"), 0);
    EXPECT_EQ(other.pressesUntilMiddle(), "3");
    uninstall();
    ASSERT_EQ(ctrlClick("1"), 0);
    EXPECT_EQ(other.pressesUntilMiddle(), "1");
}

TEST_F(HooksOnXTest, LostDisplayAsksForReinstallAndTheProcessLives)
{
    ASSERT_EQ(install(notifyFd(), 1024, 0x11, 0x0204), 1);
    session.killX();
    const Record r = next(5000);
    EXPECT_EQ(r.message, 1024);
    EXPECT_EQ(r.kind, 1);
    // Uninstall after the loss ends at once; a new Install without a server fails.
    uninstall();
    EXPECT_EQ(install(notifyFd(), 1024, 0x11, 0x0204), 0);
}

} // namespace
