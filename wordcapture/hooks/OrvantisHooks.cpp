// The hook library: watches the capture combination on the X server through
// XInput 2 raw events and takes the combination's click with a passive grab
// on the root window, so that it reaches no other program (every other
// click only is observed), or replays the lines of a test's FIFO.

#include "OrvantisHooks.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The combination's key and button as the hook protocol names them.
constexpr int kVkControl = 0x11;
constexpr int kVkLShift = 0xA0;
constexpr int kVkLMenu = 0xA4;
constexpr int kVkLWin = 0x5B;
constexpr int kMouseRightDown = 0x0204;

enum Kind : std::int64_t { CaptureAtPoint = 0, ReinstallHooks = 1, ShowMainWindow = 2 };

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
    const std::int64_t record[3] = {g_message.load(), kind, point};
    const int fd = g_notifyFd.load();
    if (fd < 0)
        return;
    // 24 bytes are below PIPE_BUF: the record arrives whole or not at all.
    ssize_t n;
    do {
        n = ::write(fd, record, sizeof record);
    } while (n < 0 && errno == EINTR);
}

std::int64_t packPoint(int x, int y)
{
    return (static_cast<std::int64_t>(static_cast<std::uint16_t>(y)) << 16)
           | static_cast<std::uint16_t>(x);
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
    case kVkControl: return {XK_Control_L, XK_Control_R};
    case kVkLShift: return {XK_Shift_L};
    case kVkLMenu: return {XK_Alt_L, XK_Meta_L};
    case kVkLWin: return {XK_Super_L};
    default: return {XK_Super_L};
    }
}

int buttonFor(int mouseMessage)
{
    return mouseMessage == kMouseRightDown ? 3 : 1;
}

// The passive grab of the combination's button with its modifier, once for
// every set of lock modifiers (Caps Lock, Num Lock, Scroll Lock) that may be
// on: a grab matches the modifier state exactly.
class ComboGrab
{
public:
    void take(Display* d, int button, const std::vector<KeySym>& keys)
    {
        release(d);
        unsigned int modifier = 0;
        for (KeySym sym : keys)
            modifier |= XkbKeysymToModifiers(d, sym);
        if (modifier == 0) {
            std::fprintf(stderr, "OrvantisHooks: the capture key is no modifier; its click is only observed\n");
            return;
        }
        std::vector<unsigned int> locks;
        for (unsigned int lock : {static_cast<unsigned int>(LockMask), XkbKeysymToModifiers(d, XK_Num_Lock),
                                  XkbKeysymToModifiers(d, XK_Scroll_Lock)}) {
            if (lock != 0 && (lock & modifier) == 0
                && std::find(locks.begin(), locks.end(), lock) == locks.end())
                locks.push_back(lock);
        }
        m_modifiers.clear();
        m_modifier = modifier;
        m_locks = 0;
        for (unsigned int lock : locks)
            m_locks |= lock;
        for (unsigned int set = 0; set < (1u << locks.size()); ++set) {
            XIGrabModifiers m = {static_cast<int>(modifier), 0};
            for (size_t i = 0; i < locks.size(); ++i) {
                if (set & (1u << i))
                    m.modifiers |= static_cast<int>(locks[i]);
            }
            m_modifiers.push_back(m);
        }
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_ButtonPress);
        XISetMask(bits, XI_ButtonRelease);
        XIEventMask mask = {XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
        // Synchronous: the press waits for our verdict (taken, or replayed
        // to its window when the left/right key does not match).
        // XIGrabButton writes the sets that failed over its list: a copy.
        std::vector<XIGrabModifiers> sets = m_modifiers;
        const int failed = XIGrabButton(d, XIAllMasterDevices, button, DefaultRootWindow(d), None, XIGrabModeSync,
                                        XIGrabModeAsync, False, &mask, static_cast<int>(sets.size()), sets.data());
        m_taken = failed == 0;
        if (!m_taken)
            std::fprintf(stderr, "OrvantisHooks: another program holds the capture click; it is only observed\n");
        m_button = button;
        XFlush(d);
    }

    // Whether a press with this pointer state is the combination: while its
    // click is taken, only with exactly its modifier (and any locks), so
    // that a capture never leaves its click to another program.
    bool isCombination(unsigned int state) const
    {
        const unsigned int modifiers = state & 0xFF & ~m_locks;
        return !m_taken || modifiers == m_modifier;
    }

    void release(Display* d)
    {
        m_taken = false;
        if (m_modifiers.empty())
            return;
        XIUngrabButton(d, XIAllMasterDevices, m_button, DefaultRootWindow(d), static_cast<int>(m_modifiers.size()),
                       m_modifiers.data());
        m_modifiers.clear();
        XFlush(d);
    }

private:
    int m_button = 0;
    unsigned int m_modifier = 0;
    unsigned int m_locks = 0;
    bool m_taken = false;
    std::vector<XIGrabModifiers> m_modifiers;
};

// Taken before Install returns, then owned by the listener thread.
ComboGrab g_grab;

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
    int opcode = 0, event = 0, error = 0;
    XQueryExtension(d, "XInputExtension", &opcode, &event, &error);
    const Window root = DefaultRootWindow(d);

    int pressed = 0;   // the combination's key is held (raw events carry no modifier state)
    int lastKey = -1;
    int lastButton = -1;
    std::vector<KeyCode> keys;
    ComboGrab& grab = g_grab;
    auto refreshKeys = [&](bool takeClick) {
        keys.clear();
        const std::vector<KeySym> syms = keysymsFor(g_virtualKey.load());
        for (KeySym sym : syms) {
            const KeyCode code = XKeysymToKeycode(d, sym);
            if (code != 0)
                keys.push_back(code);
        }
        lastKey = g_virtualKey.load();
        lastButton = buttonFor(g_mouseMessage.load());
        if (takeClick)
            grab.take(d, lastButton, syms);
    };
    // Install took the click already.
    refreshKeys(false);

    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    for (;;) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            XGenericEventCookie* cookie = &ev.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != opcode || !XGetEventData(d, cookie))
                continue;
            if (lastKey != g_virtualKey.load() || lastButton != buttonFor(g_mouseMessage.load()))
                refreshKeys(true);
            if (cookie->evtype == XI_ButtonPress) {
                // Our grab: the click is taken when the combination's own
                // key is held (a grab cannot tell left from right keys),
                // else it goes on to its window as if never grabbed.
                const auto* press = static_cast<const XIDeviceEvent*>(cookie->data);
                XIAllowEvents(d, press->deviceid, pressed ? XIAsyncDevice : XIReplayDevice, press->time);
                XFlush(d);
                XFreeEventData(d, cookie);
                continue;
            }
            if (cookie->evtype == XI_ButtonRelease) {
                XFreeEventData(d, cookie);
                continue;
            }
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            bool isKey = false;
            for (KeyCode k : keys)
                isKey = isKey || raw->detail == k;
            if (cookie->evtype == XI_RawKeyPress && isKey) {
                pressed = 1;
            } else if (cookie->evtype == XI_RawKeyRelease && isKey) {
                pressed = 0;   // a release may come twice: a flag, not a count
            } else if (cookie->evtype == XI_RawButtonPress && pressed
                       && raw->detail == buttonFor(g_mouseMessage.load())) {
                Window rootReturn, child;
                int rx = 0, ry = 0, wx = 0, wy = 0;
                unsigned int mask = 0;
                if (XQueryPointer(d, root, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask) && grab.isCombination(mask))
                    writeRecord(CaptureAtPoint, packPoint(rx, ry));
            }
            XFreeEventData(d, cookie);
        }
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents) {
            char wake[16];
            const ssize_t n = ::read(g_wake[0], wake, sizeof wake);
            if (n <= 0 || std::memchr(wake, kWakeQuit, static_cast<size_t>(n)))
                break;
            refreshKeys(true);
        }
    }
    grab.release(d);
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
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;   // all devices would report each event twice
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
    XSetIOErrorExitHandler(d, onDisplayLost, nullptr);
    static const bool handlerSet = [] {
        g_previousIoHandler = XSetIOErrorHandler(onIoError);
        return true;
    }();
    (void)handlerSet;
    // The click is the library's from the moment Install returns.
    g_grab.take(d, buttonFor(g_mouseMessage.load()), keysymsFor(g_virtualKey.load()));
    XFlush(d);
    g_display = d;
    g_displayLost = false;
    if (pthread_create(&g_thread, nullptr, listenX, nullptr) != 0) {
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
        if (g_watchingX) {
            const char wake = kWakeCombination;
            ssize_t n;
            do {
                n = ::write(g_wake[1], &wake, 1);
            } while (n < 0 && errno == EINTR);
        }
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
    const char wake = kWakeQuit;
    ssize_t n;
    do {
        n = ::write(g_wake[1], &wake, 1);
    } while (n < 0 && errno == EINTR);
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
