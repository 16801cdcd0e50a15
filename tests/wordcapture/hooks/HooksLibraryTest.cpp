#include <gtest/gtest.h>

#include "X11Session.h"
#include "ComboGrab.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <utility>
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

// In drive()'s arguments: wait until the library holds its grab of the
// left or right button, as a hand holds the key before it clicks. A click
// made before the library has seen its key is never taken.
const char* const GrabOf1 = "(grab of 1)";
const char* const GrabOf3 = "(grab of 3)";

// Runs xdotool's arguments (after "xdotool") up to each wait, then waits;
// xdotool's exit code, or -2 when the grab never came.
int drive(const std::vector<std::string>& args)
{
    std::vector<std::string> part;
    for (const std::string& arg : args) {
        if (arg != GrabOf1 && arg != GrabOf3) {
            part.push_back(arg);
            continue;
        }
        if (part.size() > 1) {
            const int code = X11Session::run(part);
            if (code != 0)
                return code;
        }
        part = {"xdotool"};
        if (!grabComes(arg == GrabOf1 ? 1 : 3, true))
            return -2;
    }
    return part.size() > 1 ? X11Session::run(part) : 0;
}

class HookHost;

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

    // Stops the library's own process (left Shift + right click) while it
    // holds its grab, left Shift held: a click made next with only right
    // Shift held is taken and is no capture.
    void stopHoldingTheGrab(HookHost& host, const std::string& shiftL);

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
        ASSERT_EQ(drive({"xdotool", "keydown", row.key, row.button[0] == '1' ? GrabOf1 : GrabOf3, "mousemove", "300",
                         "200", "click", row.button, "keyup", row.key}),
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
    // The listener applies it on its own thread: its grab shows it.
    ASSERT_EQ(drive({"xdotool", "keydown", "ctrl", GrabOf1, "mousemove", "40", "50", "click", "1", "keyup", "ctrl"}), 0);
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
    ASSERT_EQ(drive({"xdotool", "keydown", "ctrl", GrabOf3, "mousemove", "120", "80", "click", "3", "keyup", "ctrl"}),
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
    explicit OtherProgramWindow(const std::string& display, int x = 0, int y = 0, unsigned int width = 600,
                                unsigned int height = 400)
        : m_display(XOpenDisplay(display.c_str()))
    {
        if (!m_display)
            return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), x, y, width, height, 0, 0, 0);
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

    void moveTo(int x, int y)
    {
        XMoveWindow(m_display, m_window, x, y);
        XSync(m_display, False);
    }
    void close()
    {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }

    // The next button press or release, or none (type 0) after the time limit.
    XButtonEvent nextButton(int timeoutMsecs = 10000)
    {
        for (;;) {
            pollfd p = {ConnectionNumber(m_display), POLLIN, 0};
            if (!XPending(m_display) && poll(&p, 1, timeoutMsecs) != 1)
                return XButtonEvent{};
            XEvent ev;
            XNextEvent(m_display, &ev);
            if (ev.type == ButtonPress || ev.type == ButtonRelease)
                return ev.xbutton;
        }
    }

    // The key's code for xdotool: given a key name, xdotool presses left
    // Shift along with right Shift.
    std::string keycode(const std::string& keysymName) const
    {
        return std::to_string(XKeysymToKeycode(m_display, XStringToKeysym(keysymName.c_str())));
    }

    // The buttons of the presses that came in until the middle button's
    // press, which a test clicks last: the X server delivers in order.
    std::string pressesUntilMiddle() { return pressesUntil(2); }

    // The same until a press of `button`.
    std::string pressesUntil(unsigned int button)
    {
        std::string buttons;
        for (;;) {
            pollfd p = {ConnectionNumber(m_display), POLLIN, 0};
            if (!XPending(m_display) && poll(&p, 1, 10000) != 1)
                return buttons + "(no click of button " + std::to_string(button) + ")";
            XEvent ev;
            XNextEvent(m_display, &ev);
            if (ev.type != ButtonPress)
                continue;
            if (ev.xbutton.button == button)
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
        bool grabbed;   // the first key is the combination's: the grab comes
    };
    const Row rows[] = {
        {"ctrl right", 0x11, 0x0204, {"Control_L"}, "3", true, true},
        {"right ctrl right", 0x11, 0x0204, {"Control_R"}, "3", true, true},
        {"plain right", 0x11, 0x0204, {}, "3", false, false},
        {"ctrl left", 0x11, 0x0204, {"Control_L"}, "1", false, true},
        {"ctrl shift right", 0x11, 0x0204, {"Control_L", "Shift_L"}, "3", false, true},
        {"left shift right", 0xA0, 0x0204, {"Shift_L"}, "3", true, true},
        {"right shift right", 0xA0, 0x0204, {"Shift_R"}, "3", false, false},
        {"alt right", 0xA4, 0x0204, {"Alt_L"}, "3", true, true},
        {"super left", 0x5B, 0x0201, {"Super_L"}, "1", true, true},
        {"right super left", 0x5B, 0x0201, {"Super_R"}, "1", false, false},
        {"plain left", 0x5B, 0x0201, {}, "1", false, false},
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
            for (const std::string& key : row.keys) {
                args.insert(args.end(), {"keydown", other.keycode(key)});
                if (row.grabbed && key == row.keys.front())
                    args.push_back(row.mouseMessage == 0x0201 ? GrabOf1 : GrabOf3);
            }
            args.insert(args.end(), {"click", row.button});
            for (const std::string& key : row.keys)
                args.insert(args.end(), {"keyup", other.keycode(key)});
            args.insert(args.end(), {"click", "2"});
            ASSERT_EQ(drive(args), 0);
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
    // `grab`: the grab to wait for after Ctrl goes down, if any.
    auto ctrlClick = [](const char* button, const char* grab = nullptr) {
        std::vector<std::string> args = {"xdotool", "mousemove", "300", "200", "keydown", "ctrl"};
        if (grab)
            args.push_back(grab);
        args.insert(args.end(), {"click", button, "keyup", "ctrl", "click", "2"});
        return drive(args);
    };
    ASSERT_EQ(install(notifyFd(), 1024, 0x11, 0x0204), 1);
    ASSERT_EQ(ctrlClick("3", GrabOf3), 0);
    EXPECT_EQ(other.pressesUntilMiddle(), "");
    EXPECT_EQ(next().kind, 0);
    ASSERT_EQ(install(notifyFd(), 1024, 0x11, 0x0201), 1);
    // The listener applies it on its own thread: a left click taken shows it.
    bool taken = false;
    for (int i = 0; i < 50 && !taken; ++i) {
        ASSERT_EQ(ctrlClick("1", GrabOf1), 0);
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

// The key's code as the keyboard map gives it now (a new connection reads
// the map afresh).
std::string keycodeNow(const std::string& display, const char* keysymName)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return "0";
    const std::string code = std::to_string(XKeysymToKeycode(d, XStringToKeysym(keysymName)));
    XCloseDisplay(d);
    return code;
}

// xdotool's arguments for drive(): holds the keys (by exact code), waits
// for `grab` after the first when told, clicks, lets go of them in reverse
// order at once after the click, then clicks the middle button to mark the
// end.
std::vector<std::string> clickWith(const std::vector<std::string>& codes, const char* button, const char* x = "300",
                                   const char* y = "200", const char* grab = GrabOf3)
{
    std::vector<std::string> args = {"xdotool", "mousemove", x, y};
    for (const std::string& code : codes) {
        args.insert(args.end(), {"keydown", code});
        if (grab && code == codes.front())
            args.push_back(grab);
    }
    // No pause between the click and the keys going up.
    args.insert(args.end(), {"click", "--delay", "0", button});
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        args.insert(args.end(), {"keyup", *code});
    args.insert(args.end(), {"click", "2"});
    return args;
}

// The key going up right after the click does not undo the capture: the
// press itself decides.
TEST_F(HooksOnXTest, TheClickDecidesEvenWhenTheKeyGoesUpAtOnce)
{
    OtherProgramWindow other(session.display);
    ASSERT_TRUE(other.isOpen());
    ASSERT_EQ(install(notifyFd(), 1024, 0x11, 0x0204), 1);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(drive(clickWith({other.keycode("Control_L")}, "3")), 0);
        EXPECT_EQ(other.pressesUntilMiddle(), "");
        const Record r = next();
        EXPECT_EQ(r.kind, 0);
        EXPECT_EQ(r.x(), 300);
        EXPECT_EQ(r.y(), 200);
    }
}

// Each key is held or not on its own: letting go of right Ctrl leaves left
// Ctrl held.
TEST_F(HooksOnXTest, EachKeyKeepsItsOwnState)
{
    OtherProgramWindow other(session.display);
    ASSERT_TRUE(other.isOpen());
    struct Row
    {
        const char* name;
        int virtualKey, mouseMessage;
        const char* held;
        const char* tapped;   // pressed and let go of while `held` stays down
        const char* button;
    };
    const Row rows[] = {
        {"ctrl", 0x11, 0x0204, "Control_L", "Control_R", "3"},
        {"ctrl, other way round", 0x11, 0x0204, "Control_R", "Control_L", "3"},
        {"shift", 0xA0, 0x0204, "Shift_L", "Shift_R", "3"},
        {"super", 0x5B, 0x0201, "Super_L", "Super_R", "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(install(notifyFd(), 1024, row.virtualKey, row.mouseMessage), 1);
        const std::string held = other.keycode(row.held);
        const std::string tapped = other.keycode(row.tapped);
        ASSERT_EQ(drive({"xdotool", "mousemove", "300", "200", "keydown", held,
                         row.mouseMessage == 0x0201 ? GrabOf1 : GrabOf3, "keydown", tapped, "keyup", tapped, "click",
                         row.button, "keyup", held, "click", "2"}),
                  0);
        EXPECT_EQ(other.pressesUntilMiddle(), "");
        EXPECT_EQ(next().kind, 0);
        uninstall();
    }
}

// The next press and release the window gets: one click of `button`, both
// at (x, y), with the modifiers `mods` held.
void expectClick(OtherProgramWindow& other, unsigned int button, int x, int y, unsigned int mods)
{
    const XButtonEvent press = other.nextButton();
    const XButtonEvent release = other.nextButton();
    EXPECT_EQ(press.type, ButtonPress);
    EXPECT_EQ(press.button, button);
    EXPECT_EQ(std::make_pair(press.x, press.y), std::make_pair(x, y));
    EXPECT_EQ(press.state & 0xFF, mods);
    EXPECT_EQ(release.type, ButtonRelease);
    EXPECT_EQ(release.button, button);
    EXPECT_EQ(std::make_pair(release.x, release.y), std::make_pair(x, y));
}

// Sets the modifier map entry of a key, as xmodmap's "add" does.
bool addModifier(const std::string& display, KeySym key, int modifierIndex)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    XModifierKeymap* map = XGetModifierMapping(d);
    map = XInsertModifiermapEntry(map, XKeysymToKeycode(d, key), modifierIndex);
    int status = MappingBusy;
    for (int i = 0; i < 500 && status == MappingBusy; ++i) {
        status = XSetModifierMapping(d, map);
        if (status == MappingBusy)
            usleep(10000);
    }
    XFreeModifiermap(map);
    XCloseDisplay(d);
    return status == MappingSuccess;
}

unsigned int lockedModifiers(const std::string& display)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return 0;
    XkbStateRec state = {};
    XkbGetState(d, XkbUseCoreKbd, &state);
    XCloseDisplay(d);
    return state.locked_mods;
}

// A keyboard map changed while the hooks run is followed: the key that now
// gives left Ctrl takes the click, and a modifier given to Scroll Lock is a
// lock like the others.
TEST_F(HooksOnXTest, TheGrabFollowsTheKeyboardMap)
{
    if (X11Session::run({"setxkbmap", "-version"}) == 127)
        GTEST_SKIP() << "needs setxkbmap (scripts/setup-deps.sh installs it)";
    OtherProgramWindow other(session.display);
    ASSERT_TRUE(other.isOpen());
    ASSERT_EQ(install(notifyFd(), 1024, 0x11, 0x0204), 1);
    const std::string capsKey = keycodeNow(session.display, "Caps_Lock");

    ASSERT_EQ(X11Session::run({"setxkbmap", "us", "-option", "ctrl:swapcaps"}), 0);
    ASSERT_EQ(keycodeNow(session.display, "Control_L"), capsKey);
    ASSERT_EQ(drive(clickWith({capsKey}, "3")), 0);
    EXPECT_EQ(other.pressesUntilMiddle(), "");
    Record r = next();
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.x(), 300);

    ASSERT_TRUE(addModifier(session.display, XK_Scroll_Lock, Mod3MapIndex));
    ASSERT_EQ(X11Session::run({"xdotool", "key", keycodeNow(session.display, "Scroll_Lock")}), 0);
    ASSERT_EQ(lockedModifiers(session.display) & Mod3Mask, static_cast<unsigned int>(Mod3Mask));
    ASSERT_EQ(drive(clickWith({capsKey}, "3", "310", "210")), 0);
    EXPECT_EQ(other.pressesUntilMiddle(), "");
    r = next();
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.x(), 310);
    // The key that gave Ctrl before gives Caps Lock now: its click is the program's.
    ASSERT_EQ(drive(clickWith({keycodeNow(session.display, "Caps_Lock")}, "3", "300", "200", nullptr)), 0);
    EXPECT_EQ(other.pressesUntilMiddle(), "3");
    EXPECT_EQ(next(300).kind, -1);
}

// Another X client holding the combination's button, as a program that
// wants the same click would (without freezing the pointer).
class ButtonGrabHolder
{
public:
    ButtonGrabHolder(const std::string& display, int button, unsigned int modifiers)
        : m_display(XOpenDisplay(display.c_str())), m_button(button), m_modifiers{static_cast<int>(modifiers), 0}
    {
        int major = 2, minor = 2;
        if (!m_display || XIQueryVersion(m_display, &major, &minor) != Success)
            return;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_ButtonPress);
        XIEventMask mask = {XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
        XIGrabModifiers set = m_modifiers;
        m_held = XIGrabButton(m_display, XIAllMasterDevices, button, DefaultRootWindow(m_display), None,
                              XIGrabModeAsync, XIGrabModeAsync, False, &mask, 1, &set)
                 == 0;
        XSync(m_display, False);
    }
    ~ButtonGrabHolder() { end(); }
    bool isHeld() const { return m_held; }
    void end()
    {
        if (!m_display)
            return;
        XCloseDisplay(m_display);
        m_display = nullptr;
        m_held = false;
    }

private:
    Display* m_display;
    int m_button;
    XIGrabModifiers m_modifiers;
    bool m_held = false;
};

// While another program holds the same grab, the click is only observed,
// the library says so, and the same rule decides (Ctrl + Alt is no Ctrl
// click); once that program lets go, the click is taken again.
TEST_F(HooksOnXTest, AGrabHeldElsewhereIsObservedUntilItIsFree)
{
    OtherProgramWindow other(session.display);
    ASSERT_TRUE(other.isOpen());
    ButtonGrabHolder holder(session.display, 3, ControlMask);
    ASSERT_TRUE(holder.isHeld());
    ASSERT_EQ(install(notifyFd(), 1024, 0x11, 0x0204), 1);
    Record r = next();
    EXPECT_EQ(r.kind, 3);
    EXPECT_EQ(r.point, 1);

    const std::string ctrl = other.keycode("Control_L");
    ASSERT_EQ(drive(clickWith({ctrl}, "3")), 0);
    r = next();
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.x(), 300);
    ASSERT_EQ(drive(clickWith({ctrl, other.keycode("Alt_L")}, "3")), 0);
    // The grab's holder took both clicks; the middle ones came through.
    EXPECT_EQ(other.pressesUntilMiddle(), "");
    EXPECT_EQ(other.pressesUntilMiddle(), "3");
    EXPECT_EQ(next(300).kind, -1);

    holder.end();
    // Its grab goes when the server has seen it go.
    ASSERT_TRUE(grabComes(3, false));
    ASSERT_EQ(drive(clickWith({ctrl}, "3", "320", "220")), 0);
    EXPECT_EQ(other.pressesUntilMiddle(), "");
    r = next();
    EXPECT_EQ(r.kind, 3);
    EXPECT_EQ(r.point, 0);
    r = next();
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.x(), 320);
}

std::pair<int, int> pointerPosition(const std::string& display)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return {-1, -1};
    Window root = None, child = None;
    int x = -1, y = -1, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
    XCloseDisplay(d);
    return {x, y};
}

// The library in a process of its own, which a test can stop.
class HookHost
{
public:
    // The record it writes once installed.
    static constexpr std::int64_t Ready = 99;

    HookHost(InstallFn install, int notifyFd, int virtualKey = 0x11)
    {
        m_pid = fork();
        if (m_pid == 0) {
            // Its log lines are the records' business here.
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2);
            if (install(notifyFd, 1024, virtualKey, 0x0204) != 1)
                _exit(1);
            const std::int64_t ready[3] = {1024, Ready, 0};
            if (write(notifyFd, ready, sizeof ready) != static_cast<ssize_t>(sizeof ready))
                _exit(1);
            for (;;)
                pause();
        }
    }
    ~HookHost()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_pid; }
    bool stop()
    {
        int status = 0;
        return kill(m_pid, SIGSTOP) == 0 && waitpid(m_pid, &status, WUNTRACED) == m_pid && WIFSTOPPED(status);
    }
    bool resume() { return kill(m_pid, SIGCONT) == 0; }
    // Ends it as a crash would, no handler run.
    bool killNow()
    {
        const bool killed = ::kill(m_pid, SIGKILL) == 0 && waitpid(m_pid, nullptr, 0) == m_pid;
        m_pid = -1;
        return killed;
    }

private:
    pid_t m_pid = -1;
};

void HooksOnXTest::stopHoldingTheGrab(HookHost& host, const std::string& shiftL)
{
    ASSERT_GT(host.pid(), 0);
    ASSERT_EQ(next(10000).kind, HookHost::Ready);
    // A first capture shows the key is seen and the grab taken.
    ASSERT_EQ(drive({"xdotool", "mousemove", "300", "200", "keydown", shiftL, GrabOf3, "click", "3"}), 0);
    ASSERT_EQ(next(10000).kind, 0);
    ASSERT_TRUE(host.stop());
}

// A stopped program never holds the pointer: other clicks reach their
// program at once, and the combination's click taken meanwhile is captured
// when the program goes on, at the place it was made.
TEST_F(HooksOnXTest, AStoppedProgramNeverFreezesThePointer)
{
    OtherProgramWindow other(session.display);
    ASSERT_TRUE(other.isOpen());
    const std::string ctrl = other.keycode("Control_L");
    HookHost host(install, notifyFd());
    ASSERT_GT(host.pid(), 0);
    ASSERT_EQ(next(10000).kind, HookHost::Ready);

    // Ctrl pressed only while the program is stopped: the click is the other
    // program's at once, and no capture follows.
    ASSERT_TRUE(host.stop());
    ASSERT_EQ(drive(clickWith({ctrl}, "3", "300", "200", nullptr)), 0);
    EXPECT_EQ(other.pressesUntilMiddle(), "3");
    ASSERT_TRUE(host.resume());
    EXPECT_EQ(next(500).kind, -1);

    // Ctrl held from before the stop (a first capture shows it is seen).
    ASSERT_EQ(drive({"xdotool", "mousemove", "300", "200", "keydown", ctrl, GrabOf3, "click", "3"}), 0);
    ASSERT_EQ(next(10000).kind, 0);
    ASSERT_TRUE(host.stop());
    ASSERT_EQ(X11Session::run({"xdotool", "mousemove", "400", "250", "click", "3", "keyup", ctrl, "mousemove", "500",
                               "300", "click", "2"}),
              0);
    EXPECT_EQ(other.pressesUntilMiddle(), "");
    ASSERT_TRUE(host.resume());
    const Record r = next(10000);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.x(), 400);
    EXPECT_EQ(r.y(), 250);
    EXPECT_EQ(next(500).kind, -1);
}

// While the program is stopped its grab outlives the key: in the order the
// events came, a click made with none of the combination's keys held (the
// key let go of, only its right-hand twin down) is no capture, and reaches
// its program once the program goes on; a click with the key held again is
// a capture.
TEST_F(HooksOnXTest, AClickTheGrabTookWithoutTheKeyIsGivenBack)
{
    OtherProgramWindow other(session.display);
    ASSERT_TRUE(other.isOpen());
    struct Row
    {
        const char* name;
        int virtualKey;
        const char* held;      // before the stop, let go of during it
        const char* pressed;   // pressed during the stop, held for the click
        bool captured;
    };
    const Row rows[] = {
        {"ctrl let go and held again", 0x11, "Control_L", "Control_L", true},
        {"left ctrl let go, right ctrl held", 0x11, "Control_L", "Control_R", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HookHost host(install, notifyFd(), row.virtualKey);
        ASSERT_GT(host.pid(), 0);
        ASSERT_EQ(next(10000).kind, HookHost::Ready);
        const std::string held = other.keycode(row.held);
        const std::string pressed = other.keycode(row.pressed);
        // A first capture shows the key is seen and the grab taken.
        ASSERT_EQ(drive({"xdotool", "mousemove", "300", "200", "keydown", held, GrabOf3, "click", "3"}), 0);
        ASSERT_EQ(next(10000).kind, 0);
        ASSERT_TRUE(host.stop());
        ASSERT_EQ(X11Session::run({"xdotool", "mousemove", "400", "250", "keyup", held, "keydown", pressed, "click",
                                   "3", "keyup", pressed, "mousemove", "500", "300", "click", "2"}),
                  0);
        // Taken while stopped: the other program has not got it yet.
        EXPECT_EQ(other.pressesUntilMiddle(), "");
        ASSERT_TRUE(host.resume());
        const Record r = next(10000);
        EXPECT_EQ(r.kind, 0);
        EXPECT_EQ(r.x(), 400);
        EXPECT_EQ(r.y(), 250);
    }
}

// A click the grab took while only the key's right-hand twin was held (the
// program stopped) is given back as it was made: to the window it was made
// on, at its place, with the keys of the click, and then the pointer goes
// back. Where that cannot be, it is dropped and the record says why.
TEST_F(HooksOnXTest, AClickTakenWithoutTheKeyIsGivenBackOnlyAsItWasMade)
{
    const std::string display = session.display;
    struct Row
    {
        const char* name;
        // Done while the program is stopped, after the click.
        std::function<void(OtherProgramWindow& other, OtherProgramWindow& small,
                           std::unique_ptr<OtherProgramWindow>& cover)>
            meanwhile;
        std::int64_t dropped;   // 0: given back
    };
    auto xdotool = [](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        ASSERT_EQ(X11Session::run(args), 0);
    };
    const Row rows[] = {
        {"nothing changed", [](auto&, auto&, auto&) {}, 0},
        {"twin let go", [&](OtherProgramWindow& other, auto&, auto&) {
             xdotool({"keyup", other.keycode("Shift_R")});
         }, 5},
        {"a later click", [&](auto&, auto&, auto&) { xdotool({"mousemove", "100", "100", "click", "1"}); }, 9},
        // A grab never takes a click while another button is down: a drag
        // that is under way began after the click.
        {"a drag under way", [&](auto&, auto&, auto&) { xdotool({"mousedown", "1"}); }, 9},
        {"window moved", [](OtherProgramWindow& other, auto&, auto&) { other.moveTo(10, 10); }, 6},
        {"window closed", [](auto&, OtherProgramWindow& small, auto&) { small.close(); }, 7},
        {"window raised over", [&](auto&, auto&, std::unique_ptr<OtherProgramWindow>& cover) {
             cover.reset(new OtherProgramWindow(display, 350, 200, 100, 100));
         }, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OtherProgramWindow other(display);
        ASSERT_TRUE(other.isOpen());
        // Only the "closed" row clicks on the small window over the other.
        OtherProgramWindow small(display, 350, 200, 100, 100);
        if (std::string(row.name) != "window closed")
            small.close();
        const std::string shiftL = other.keycode("Shift_L");
        const std::string shiftR = other.keycode("Shift_R");
        HookHost host(install, notifyFd(), 0xA0);
        ASSERT_NO_FATAL_FAILURE(stopHoldingTheGrab(host, shiftL));
        xdotool({"mousemove", "400", "250", "keyup", shiftL, "keydown", shiftR, "click", "3", "mousemove", "500",
                 "300"});
        std::unique_ptr<OtherProgramWindow> cover;
        row.meanwhile(other, small, cover);
        ASSERT_TRUE(host.resume());
        if (row.dropped == 0) {
            expectClick(other, 3, 400, 250, ShiftMask);
            bool putBack = false;
            for (int i = 0; i < 250 && !putBack; ++i) {
                putBack = pointerPosition(display) == std::make_pair(500, 300);
                if (!putBack)
                    usleep(20000);
            }
            EXPECT_TRUE(putBack);
            EXPECT_EQ(next(300).kind, -1);
        } else {
            const Record r = next(10000);
            EXPECT_EQ(r.kind, 4);
            EXPECT_EQ(r.point, row.dropped);
        }
        xdotool({"keyup", shiftR, "mouseup", "1", "mousemove", "20", "20", "click", "2"});
        // The other window got no right click: at most the row's own left one.
        const std::string presses = other.pressesUntilMiddle();
        EXPECT_EQ(presses.find('3'), std::string::npos) << presses;
    }
}

// Two clicks taken 1 s apart are given back no closer, not as a double
// click: from press to press as they were made, so from release to press
// no shorter either.
TEST_F(HooksOnXTest, ClicksGivenBackKeepTheirSpacing)
{
    OtherProgramWindow other(session.display);
    ASSERT_TRUE(other.isOpen());
    const std::string shiftL = other.keycode("Shift_L");
    const std::string shiftR = other.keycode("Shift_R");
    HookHost host(install, notifyFd(), 0xA0);
    ASSERT_NO_FATAL_FAILURE(stopHoldingTheGrab(host, shiftL));
    ASSERT_EQ(X11Session::run({"xdotool", "keyup", shiftL, "keydown", shiftR, "mousemove", "400", "250", "mousedown",
                               "3", "sleep", "0.3", "mouseup", "3", "sleep", "1", "mousemove", "420", "260", "click",
                               "3"}),
              0);
    ASSERT_TRUE(host.resume());
    XButtonEvent events[4];
    for (XButtonEvent& e : events)
        e = other.nextButton();
    ASSERT_EQ(events[0].type, ButtonPress);
    ASSERT_EQ(events[1].type, ButtonRelease);
    ASSERT_EQ(events[2].type, ButtonPress);
    ASSERT_EQ(events[3].type, ButtonRelease);
    EXPECT_EQ(events[0].x, 400);
    EXPECT_EQ(events[2].x, 420);
    // Server times, in milliseconds; xdotool sleeps at least as long.
    EXPECT_GE(events[2].time - events[0].time, 1250u);
    EXPECT_GE(events[2].time - events[1].time, 950u);
    ASSERT_EQ(X11Session::run({"xdotool", "keyup", shiftR}), 0);
}

// The buttons down on the display, asked on a connection of its own.
unsigned int buttonsDown(const std::string& display)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return ~0u;
    Window root = None, child = None;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
    XCloseDisplay(d);
    return mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
}

// A click given back is never left down: the program giving it killed as
// soon as its press arrives (a crash, SIGKILL), the click's button still
// comes up, although the click was made long.
TEST_F(HooksOnXTest, AClickGivenBackIsNeverLeftDownWhenItsProgramEnds)
{
    OtherProgramWindow other(session.display);
    ASSERT_TRUE(other.isOpen());
    const std::string shiftL = other.keycode("Shift_L");
    const std::string shiftR = other.keycode("Shift_R");
    HookHost host(install, notifyFd(), 0xA0);
    ASSERT_NO_FATAL_FAILURE(stopHoldingTheGrab(host, shiftL));
    ASSERT_EQ(X11Session::run({"xdotool", "keyup", shiftL, "keydown", shiftR, "mousemove", "400", "250", "mousedown",
                               "3", "sleep", "1.5", "mouseup", "3", "mousemove", "500", "300"}),
              0);
    ASSERT_EQ(buttonsDown(session.display), 0u);
    ASSERT_TRUE(host.resume());
    const XButtonEvent press = other.nextButton();
    ASSERT_EQ(press.type, ButtonPress);
    ASSERT_TRUE(host.killNow());
    bool up = false;
    for (int i = 0; i < 250 && !up; ++i) {
        up = buttonsDown(session.display) == 0;
        if (!up)
            usleep(20000);
    }
    EXPECT_TRUE(up) << std::hex << buttonsDown(session.display);
    if (!up)
        X11Session::run({"xdotool", "mouseup", "3"});
    const XButtonEvent release = other.nextButton();
    EXPECT_EQ(release.type, ButtonRelease);
    EXPECT_EQ(release.button, 3u);
    EXPECT_EQ(std::make_pair(release.x, release.y), std::make_pair(400, 250));
    // Nothing else came.
    ASSERT_EQ(X11Session::run({"xdotool", "keyup", shiftR, "mousemove", "20", "20", "click", "2"}), 0);
    EXPECT_EQ(other.pressesUntilMiddle(), "");
}

// The test's own hand on the pointer and keys, through XTEST: quicker to
// act than a new xdotool, inside the moment a click given back lasts.
class Hand
{
public:
    explicit Hand(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}
    ~Hand()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display != nullptr; }
    void move(int x, int y)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XSync(m_display, False);
    }
    void click(unsigned int button)
    {
        XTestFakeButtonEvent(m_display, button, True, CurrentTime);
        XTestFakeButtonEvent(m_display, button, False, CurrentTime);
        XSync(m_display, False);
    }
    void key(KeySym key, bool down)
    {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), down, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

// Clicks given back come only while nothing else happens: the user's own
// move, click, key or capture between them stops the replay. The clicks
// not yet given are dropped, and the pointer stays where the user has it.
TEST_F(HooksOnXTest, TheUsersOwnInputStopsClicksBeingGivenBack)
{
    struct Row
    {
        const char* name;
        std::function<void(Hand& hand)> act;
        bool captured;
        std::pair<int, int> pointerAtEnd;
        const char* userPresses;   // the presses the window gets of the hand's own
    };
    const Row rows[] = {
        {"moves", [](Hand& hand) { hand.move(550, 350); }, false, {550, 350}, ""},
        {"clicks", [](Hand& hand) { hand.click(1); }, false, {420, 260}, "1"},
        {"presses a key", [](Hand& hand) {
             hand.key(XK_a, true);
             hand.key(XK_a, false);
         }, false, {420, 260}, ""},
        {"captures", [](Hand& hand) {
             hand.key(XK_Shift_L, true);
             ASSERT_TRUE(grabComes(3, true));
             hand.click(3);
             hand.key(XK_Shift_L, false);
         }, true, {420, 260}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OtherProgramWindow other(session.display);
        ASSERT_TRUE(other.isOpen());
        Hand hand(session.display);
        ASSERT_TRUE(hand.isOpen());
        const std::string shiftL = other.keycode("Shift_L");
        const std::string shiftR = other.keycode("Shift_R");
        HookHost host(install, notifyFd(), 0xA0);
        ASSERT_NO_FATAL_FAILURE(stopHoldingTheGrab(host, shiftL));
        // Two clicks taken with only the twin held, long apart: room for
        // the hand to act in.
        ASSERT_EQ(X11Session::run({"xdotool", "keyup", shiftL, "keydown", shiftR, "mousemove", "400", "250",
                                   "mousedown", "3", "sleep", "0.5", "mouseup", "3", "sleep", "1.5", "mousemove",
                                   "420", "260", "click", "3", "mousemove", "500", "300"}),
                  0);
        ASSERT_TRUE(host.resume());
        const XButtonEvent press = other.nextButton();
        ASSERT_EQ(press.type, ButtonPress);
        EXPECT_EQ(std::make_pair(press.x, press.y), std::make_pair(400, 250));
        const XButtonEvent release = other.nextButton();
        EXPECT_EQ(release.type, ButtonRelease);
        EXPECT_EQ(release.button, 3u);
        EXPECT_EQ(std::make_pair(release.x, release.y), std::make_pair(400, 250));
        // The pointer waits at the next click's place.
        bool there = false;
        for (int i = 0; i < 250 && !there; ++i) {
            there = pointerPosition(session.display) == std::make_pair(420, 260);
            if (!there)
                usleep(20000);
        }
        ASSERT_TRUE(there);
        row.act(hand);
        // The drop and a capture are told in either order: the library
        // may read the capture's click before it looks at the replay again.
        Record dropped = next(10000);
        if (row.captured) {
            Record captured = next(10000);
            if (captured.kind == 4)
                std::swap(dropped, captured);
            EXPECT_EQ(captured.kind, 0);
            EXPECT_EQ(std::make_pair(captured.x(), captured.y()), row.pointerAtEnd);
        }
        EXPECT_EQ(dropped.kind, 4);
        EXPECT_EQ(dropped.point, 10);
        EXPECT_EQ(next(300).kind, -1);
        EXPECT_EQ(pointerPosition(session.display), row.pointerAtEnd);
        EXPECT_EQ(buttonsDown(session.display), 0u);
        // Nothing else came: the user's own click at most, never the
        // second click given back nor the captured one.
        hand.click(2);
        EXPECT_EQ(other.pressesUntilMiddle(), row.userPresses);
        ASSERT_EQ(X11Session::run({"xdotool", "keyup", shiftR}), 0);
    }
}

// Another button clicked while the capture's button is down goes to the
// library's grab: it is given back to its program once the capture's
// button is up, at its place, with the keys held at it.
TEST_F(HooksOnXTest, AnotherButtonDuringACaptureReachesItsProgram)
{
    struct Row
    {
        const char* name;
        std::vector<std::string> clicks;   // after the capture's press, before the key goes up
    };
    const Row rows[] = {
        {"right click within the capture", {"mousemove", "320", "210", "click", "3", "mouseup", "1"}},
        {"right press outlasting it", {"mousemove", "320", "210", "mousedown", "3", "mouseup", "1", "mouseup", "3"}},
    };
    ASSERT_EQ(install(notifyFd(), 1024, 0x5B, 0x0201), 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OtherProgramWindow other(session.display);
        ASSERT_TRUE(other.isOpen());
        const std::string super = other.keycode("Super_L");
        std::vector<std::string> args = {"xdotool", "mousemove", "300", "200", "keydown", super, GrabOf1, "mousedown",
                                         "1"};
        args.insert(args.end(), row.clicks.begin(), row.clicks.end());
        ASSERT_EQ(drive(args), 0);
        Record r = next();
        EXPECT_EQ(r.kind, 0);
        EXPECT_EQ(std::make_pair(r.x(), r.y()), std::make_pair(300, 200));
        expectClick(other, 3, 320, 210, Mod4Mask);
        ASSERT_EQ(X11Session::run({"xdotool", "keyup", super, "click", "2"}), 0);
        // The capture's own button never reached it.
        EXPECT_EQ(other.pressesUntilMiddle(), "");
        EXPECT_EQ(next(300).kind, -1);
    }
}

} // namespace
