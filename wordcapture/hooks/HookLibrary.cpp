// The hook library "libOrvantisHooks.so" (exports and records in
// HookProtocol.h): watches the capture combination on the X server (see
// ComboWatcher) on a thread with its own connection, or replays the lines of
// a test's FIFO.
//
// ZELTO_HOOKS_SCRIPT names a FIFO inside a folder that only the user can
// open (0700, owned by the user): the library then watches no input and
// writes the records of the lines written there ("capture X Y",
// "reinstall", "show"). The installed library has no such mode.

#include "ComboWatcher.h"
#include "HookProtocol.h"
#include "FdIo.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace HookProtocol;

// What the wake pipe tells the listener.
constexpr char kWakeQuit = 'q';
constexpr char kWakeCombination = 'c';

std::mutex g_mutex;                 // Install and Uninstall
std::atomic<int> g_notifyFd{-1};
std::atomic<int> g_message{0};
std::atomic<int> g_virtualKey{0};
std::atomic<int> g_mouseMessage{0};

bool g_installed = false;
pthread_t g_thread;
int g_wake[2] = {-1, -1};
Display* g_display = nullptr;       // owned by the listener thread while it runs
int g_fifo = -1;
int g_fifoKeepOpen = -1;
bool g_watchingX = false;
std::atomic<bool> g_displayLost{false};

void writeRecord(std::int64_t kind, std::int64_t point)
{
    const Record record = {g_message.load(), kind, point};
    const int fd = g_notifyFd.load();
    if (fd >= 0)
        FdIo::sendAll(fd, reinterpret_cast<const char*>(&record), sizeof record);
}

void wakeListener(char what)
{
    FdIo::sendAll(g_wake[1], &what, 1);
}

void blockSigpipe()
{
    // A closed notification pipe must give EPIPE, not end the process.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// ---- X11 listener ---------------------------------------------------------

std::vector<KeySym> keysymsFor(int virtualKey)
{
    switch (virtualKey) {
    case VkControl: return {XK_Control_L, XK_Control_R};
    case VkLShift: return {XK_Shift_L};
    case VkLMenu: return {XK_Alt_L, XK_Meta_L};
    case VkLWin: return {XK_Super_L};
    default: return {XK_Super_L};
    }
}

int buttonFor(int mouseMessage)
{
    return mouseMessage == RButtonDown ? 3 : 1;
}

// Made before Install returns, then owned by the listener thread.
std::unique_ptr<ComboWatcher> g_watcher;

XIOErrorHandler g_previousIoHandler = nullptr;

// Xlib's default handler ends the process: on our own connection the
// handler only returns, and the per-connection exit handler below ends the
// listener thread instead.
int onIoError(Display* d)
{
    if (d == g_display || !g_previousIoHandler)
        return 0;
    return g_previousIoHandler(d);
}

void onDisplayLost(Display*, void*)
{
    // The server went away: the hooks must be installed again. Xlib would
    // exit the process after this handler returns; the thread ends instead.
    g_displayLost = true;
    writeRecord(ReinstallHooks, 0);
    pthread_exit(nullptr);
}

void* listenX(void*)
{
    blockSigpipe();
    Display* d = g_display;
    ComboWatcher& watcher = *g_watcher;
    // Install applied the combination already.
    int lastKey = g_virtualKey.load();
    int lastButton = buttonFor(g_mouseMessage.load());
    auto follow = [&] {
        lastKey = g_virtualKey.load();
        lastButton = buttonFor(g_mouseMessage.load());
        watcher.setCombination(keysymsFor(lastKey), lastButton);
    };

    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    for (;;) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (lastKey != g_virtualKey.load() || lastButton != buttonFor(g_mouseMessage.load()))
                follow();
            watcher.handle(ev);
        }
        watcher.idle();
        XFlush(d);
        if (XPending(d))
            continue;
        // Clicks being given back have their next step due.
        if (poll(fds, 2, watcher.waitMsecs()) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents) {
            char wake[16];
            const ssize_t n = ::read(g_wake[0], wake, sizeof wake);
            if (n <= 0 || std::memchr(wake, kWakeQuit, static_cast<size_t>(n)))
                break;
            follow();
        }
    }
    watcher.stop();
    g_watcher.reset();
    XCloseDisplay(d);
    return nullptr;
}

bool startX()
{
    XInitThreads();
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    int opcode = 0, event = 0, error = 0;
    int major = 2, minor = 2;
    // Asking for 2.0 would lose the events while another client holds a grab.
    if (!XQueryExtension(d, "XInputExtension", &opcode, &event, &error)
        || XIQueryVersion(d, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)) {
        XCloseDisplay(d);
        return false;
    }
    XSetIOErrorExitHandler(d, onDisplayLost, nullptr);
    static const bool handlerSet = [] {
        g_previousIoHandler = XSetIOErrorHandler(onIoError);
        return true;
    }();
    (void)handlerSet;
    // The click is the library's from the moment Install returns.
    g_watcher.reset(new ComboWatcher(d, opcode, [](int kind, int x, int y) {
        writeRecord(kind, kind == CaptureAtPoint ? packPoint(x, y) : x);
    }));
    if (!g_watcher->start()) {
        g_watcher.reset();
        XCloseDisplay(d);
        return false;
    }
    g_watcher->setCombination(keysymsFor(g_virtualKey.load()), buttonFor(g_mouseMessage.load()));
    XFlush(d);
    g_display = d;
    g_displayLost = false;
    if (pthread_create(&g_thread, nullptr, listenX, nullptr) != 0) {
        g_watcher.reset();
        XCloseDisplay(d);
        g_display = nullptr;
        return false;
    }
    return true;
}

// ---- scripted mode --------------------------------------------------------

// The FIFO must sit in a folder only this user can reach, so that no other
// user can make the program capture.
bool isPrivateFifo(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (path.empty() || path[0] != '/' || slash == std::string::npos)
        return false;
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()
        || (info.st_mode & 077) != 0)
        return false;
    return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode) && info.st_uid == geteuid();
}

void runLine(const std::string& line)
{
    int x = 0, y = 0;
    char extra = 0;
    if (std::sscanf(line.c_str(), "capture %d %d %c", &x, &y, &extra) == 2)
        writeRecord(CaptureAtPoint, packPoint(x, y));
    else if (line == "reinstall")
        writeRecord(ReinstallHooks, 0);
    else if (line == "show")
        writeRecord(ShowMainWindow, 0);
    else if (!line.empty())
        std::fprintf(stderr, "OrvantisHooks: unknown script line ignored\n");
}

void* listenScript(void*)
{
    blockSigpipe();
    std::string pending;
    pollfd fds[2] = {{g_fifo, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents)
            break;
        if (fds[0].revents) {
            char buffer[512];
            const ssize_t n = ::read(g_fifo, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            pending.append(buffer, static_cast<size_t>(n));
            std::string::size_type end;
            while ((end = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                runLine(line);
            }
            if (pending.size() > 4096)
                pending.clear();
        }
    }
    return nullptr;
}

bool startScript(const char* path)
{
    if (!isPrivateFifo(path)) {
        std::fprintf(stderr, "OrvantisHooks: the script FIFO is not in a private folder\n");
        return false;
    }
    g_fifo = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (g_fifo < 0)
        return false;
    // Our own writer keeps the FIFO from reporting an end between test lines.
    g_fifoKeepOpen = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (pthread_create(&g_thread, nullptr, listenScript, nullptr) != 0) {
        ::close(g_fifo);
        g_fifo = -1;
        return false;
    }
    return true;
}

void closeWake()
{
    for (int& fd : g_wake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) unsigned char Install(int notifyFd, int message, int virtualKey,
                                                                        int mouseMessage)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_notifyFd = notifyFd;
    g_message = message;
    g_virtualKey = virtualKey;
    g_mouseMessage = mouseMessage;
    if (g_installed) {
        // The listener takes the new combination's click at once.
        if (g_watchingX)
            wakeListener(kWakeCombination);
        return 1;
    }
    if (notifyFd < 0 || pipe2(g_wake, O_CLOEXEC) != 0)
        return 0;
#ifdef ZELTO_TEST_SWITCHES
    const char* script = std::getenv("ZELTO_HOOKS_SCRIPT");
#else
    const char* script = nullptr;   // the installed library replays no script
#endif
    g_watchingX = !(script && *script);
    const bool started = g_watchingX ? startX() : startScript(script);
    if (!started) {
        closeWake();
        return 0;
    }
    g_installed = true;
    return 1;
}

extern "C" __attribute__((visibility("default"))) void Uninstall()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_installed)
        return;
    wakeListener(kWakeQuit);
    pthread_join(g_thread, nullptr);
    g_display = nullptr;
    for (int* fd : {&g_fifo, &g_fifoKeepOpen}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    closeWake();
    g_installed = false;
    g_notifyFd = -1;
}
