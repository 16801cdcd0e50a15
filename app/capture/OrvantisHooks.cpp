/*
 * Hosts the hook library on a thread of its own and passes the clicks it reports to the main
 * window. init stores the window and the key and button combination, then starts the thread, which
 * loads the library and installs it with the write end of a pipe. Records arriving at the read end
 * become native messages for the window's handle. The controlling side and the host thread share
 * one HookState, mostly through atomics. deinit raises an event descriptor and waits a limited
 * time for the thread; reinstall is deinit followed by a new start.
 */
#include "capture/OrvantisHooks.h"

#include "HookProtocol.h"
#include "log/AppLog.h"
#include "platform/NativeMessages.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using namespace HookProtocol;
using InstallFn = HookInstallFunction;
using UninstallFn = HookUninstallFunction;

struct HookState
{
    // QPointer turns null when its object is destroyed, so the getters do not return a dangling
    // pointer.
    QPointer<QObject> application;
    QPointer<QWidget> mainWindow;
    std::atomic<quintptr> handle{0};
    std::atomic<int> virtualKey{VkLWin};
    std::atomic<int> mouseMessage{LButtonDown};
    // Written by the host thread only.
    std::atomic<void*> module{nullptr};
    std::atomic<InstallFn> install{nullptr};
    std::atomic<UninstallFn> uninstall{nullptr};
    std::atomic<int> notifyFd{-1};
    // An eventfd that tells the host thread to stop. With no thread and -1 here, deinit has
    // nothing to do.
    std::atomic<int> quitFd{-1};
    QThread* thread = nullptr;
    QString libraryPath;
    int deinitWaitMsecs = OrvantisHooks::DeinitWaitMsecs;
};

HookState& state()
{
    static HookState s;
    return s;
}

AppLogger* log() { return AppLog::instance()->system(); }

QString libraryFile()
{
    const HookState& s = state();
    // The fallback is made absolute because dlopen searches the system's library folders for a
    // bare file name.
    return s.libraryPath.isEmpty() ? QDir::current().absoluteFilePath(QStringLiteral("libOrvantisHooks.so"))
                                   : s.libraryPath;
}

void closeFd(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// Forwards the records of the notification pipe until the quit descriptor
// fires.
void forwardNotifications(int readFd, int quitFd)
{
    HookState& s = state();
    // The pipe carries bytes, not records: a read may end in the middle of a record, and that part
    // waits here until the rest arrives.
    QByteArray pending;
    pollfd fds[2] = {{readFd, POLLIN, 0}, {quitFd, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            log()->error("GetMessage returned -1");
            // The pause keeps a lasting poll error from turning this loop into a busy one.
            QThread::msleep(10);
            continue;
        }
        // Checked before the data, so a stop wins over records still waiting in the pipe, and
        // those are dropped.
        if (fds[1].revents)
            return;
        if (!fds[0].revents)
            continue;
        char chunk[sizeof(Record) * 16];
        const ssize_t n = ::read(readFd, chunk, sizeof chunk);
        if (n <= 0)
            continue;
        pending.append(chunk, static_cast<int>(n));
        while (pending.size() >= static_cast<int>(sizeof(Record))) {
            Record record;
            // Copied out because the byte buffer gives no guarantee of the alignment a Record
            // needs.
            std::memcpy(&record, pending.constData(), sizeof record);
            pending.remove(0, sizeof record);
            if (record.message != NativeMessages::WmUser)
                continue;
            // Whether the library takes the click or only observes it is
            // the log's, not the window's.
            if (record.kind == ClickObserved) {
                if (record.point != 0)
                    log()->warn("OrvantisHooks: another program holds the capture click; it is only observed");
                else
                    log()->info("OrvantisHooks: the capture click is taken again");
                continue;
            }
            if (record.kind == ClickDropped) {
                log()->warn("OrvantisHooks: a click taken without the capture key is dropped: %1",
                            QString::fromLatin1(clickDropText(record.point)));
                continue;
            }
            // The handle is loaded for each record, so a window set by setMainWindow gets the next
            // click without a restart of the thread.
            NativeMessages::postNativeMessage(s.handle.load(), NativeMessages::WmUser, record.kind, record.point);
        }
    }
}

// The hook host thread.
void threadHooks()
{
    HookState& s = state();
    int pipeFds[2] = {-1, -1};
    const int quitFd = s.quitFd.load();   // the GUI thread's, open until this thread has ended
    if (quitFd < 0 || pipe2(pipeFds, O_CLOEXEC) != 0) {
        log()->error("Call to CreateWindow failed");
        return;
    }

    const QString path = libraryFile();
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's symbols from resolving those of libraries loaded later.
    void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    InstallFn install = nullptr;
    UninstallFn uninstall = nullptr;
    bool installed = false;
    if (!module) {
        log()->error("Unable to load OrvantisHooks.dll");
        log()->debug("dlopen: %1", QString::fromLocal8Bit(dlerror()));
    } else if (!(install = reinterpret_cast<InstallFn>(dlsym(module, "Install")))) {
        log()->error("Unable to GetProcAddress Install");
    } else if (!(uninstall = reinterpret_cast<UninstallFn>(dlsym(module, "Uninstall")))) {
        log()->error("Unable to GetProcAddress Uninstall");
    } else {
        // Stored before the function pointers, so an update that sees install also finds the
        // descriptor to pass to it.
        s.notifyFd = pipeFds[1];
        s.module = module;
        s.install = install;
        s.uninstall = uninstall;
        if (install(pipeFds[1], NativeMessages::WmUser, s.virtualKey.load(), s.mouseMessage.load()) == 0) {
            log()->error("Unable to Install hooks");
        } else {
            log()->info("OrvantisHooks correctly initialized");
            installed = true;
        }
    }

    if (installed) {
        // Blocks until the quit descriptor fires. Uninstall then runs while the library is still
        // mapped and the pipe still open; after dlclose its pointer would lead into unmapped code.
        forwardNotifications(pipeFds[0], quitFd);
        uninstall();
        dlclose(module);
        log()->info("OrvantisHooks deinitialized correctly");
    }
    // Nothing may call into the library with a descriptor that is closed
    // next (a failed Install leaves the library loaded, but unreachable).
    s.install = nullptr;
    s.uninstall = nullptr;
    s.module = nullptr;
    s.notifyFd = -1;
    closeFd(pipeFds[0]);
    closeFd(pipeFds[1]);
    log()->info("Exiting ThreadHooks");
}

} // namespace

void OrvantisHooks::init(QObject* application, quintptr mainWindowHandle, QWidget* mainWindow, int captureCombo)
{
    HookState& s = state();
    // Window and combination are stored before the thread starts, because the thread hands the
    // combination to Install and needs the handle for its first record.
    s.application = application;
    setMainWindow(mainWindowHandle, mainWindow);
    setCaptureCombo(captureCombo);
    startThread();
}

void OrvantisHooks::setCaptureCombo(int combo)
{
    HookState& s = state();
    // These defaults hold for each value other than 1, 2 and 3: combo 1 gives VkControl with
    // RButtonDown, while 0 or 7 gives VkLWin with LButtonDown. The values are only stored; update
    // passes them to a library that is already running.
    int key = VkLWin, mouse = LButtonDown;
    switch (combo) {
    case 1: key = VkControl; mouse = RButtonDown; break;
    case 2: key = VkLShift; mouse = RButtonDown; break;
    case 3: key = VkLMenu; mouse = RButtonDown; break;
    default: break;
    }
    s.virtualKey = key;
    s.mouseMessage = mouse;
}

void OrvantisHooks::startThread()
{
    HookState& s = state();
    if (s.thread) {
        // An ended host thread (its library failed) is released first.
        if (!s.thread->isFinished()) {
            log()->warn("Unable to create ThreadHooks");
            return;
        }
        delete s.thread;
        s.thread = nullptr;
    }
    // A descriptor left by a thread that ended by itself is used again. If eventfd fails, the
    // value stays -1 and the new thread logs an error and ends.
    if (s.quitFd.load() < 0)
        s.quitFd = eventfd(0, EFD_CLOEXEC);
    s.thread = QThread::create(threadHooks);
    if (!s.thread) {
        log()->warn("Unable to create ThreadHooks");
        return;
    }
    s.thread->setObjectName(QStringLiteral("ThreadHooks"));
    s.thread->start();
}

void OrvantisHooks::update(int combo)
{
    HookState& s = state();
    // Stored even when the library is not loaded, so a later start uses the new combination.
    setCaptureCombo(combo);
    const InstallFn install = s.install.load();
    if (!s.module.load() || !install) {
        log()->error("OrvantisHooks::update called while not initialized");
        return;
    }
    // A second Install with the same pipe changes key and button in place; the host thread keeps
    // running. Nonzero means success.
    if (install(s.notifyFd.load(), NativeMessages::WmUser, s.virtualKey.load(), s.mouseMessage.load()) != 0)
        log()->info("OrvantisHooks Key and MouseButton updated successfully");
    else
        log()->error("Unable to update OrvantisHooks Key and MouseButton");
}

void OrvantisHooks::reinstall()
{
    // The old thread must be gone first, as startThread refuses while one is running. After a
    // timed-out wait deinit has let go of it, so the start still goes ahead.
    deinit();
    startThread();
}

void OrvantisHooks::deinit()
{
    HookState& s = state();
    // Stopped already (the quit handler runs this before the normal
    // shutdown does), or never started: nothing to do, nothing to tell.
    if (!s.thread && s.quitFd.load() < 0)
        return;
    // Read before the wait, because the host thread clears both pointers on its way out and the
    // closing log line still needs the answer.
    const bool initialized = s.module.load() && s.uninstall.load();
    if (initialized)
        log()->info("Shutting down hooks thread");
    // Also a thread that is still loading the library ends as soon as it
    // would start forwarding.
    const int quitFd = s.quitFd.load();
    // An eventfd takes writes of exactly eight bytes. Nobody reads the counter back, so it stays
    // raised and also stops a thread that reaches poll only later.
    const quint64 one = 1;
    if (quitFd >= 0 && ::write(quitFd, &one, sizeof one) < 0)
        log()->warn("Unable to wake the hooks thread");
    if (s.thread && !s.thread->wait(s.deinitWaitMsecs)) {
        // A library that hangs must not hold the program: the thread is
        // left to itself.
        log()->warn("Hooks thread did not end within %1 ms; going on without it", s.deinitWaitMsecs);
        // The QThread object is deliberately not deleted: destroying one that is still running
        // aborts the program.
        s.thread = nullptr;
        s.quitFd = -1;   // stays open for the thread left behind
        s.module = nullptr;
        s.install = nullptr;
        s.uninstall = nullptr;
        return;
    }
    delete s.thread;
    s.thread = nullptr;
    // The descriptor is still raised; kept for the next start, it would end the new thread at
    // once.
    closeFd(s.quitFd.exchange(-1));
    if (initialized)
        log()->info("Hooks thread correctly shut down");
}

void OrvantisHooks::setMainWindow(quintptr mainWindowHandle, QWidget* mainWindow)
{
    HookState& s = state();
    const quintptr old = s.handle.exchange(mainWindowHandle);
    // Compared before mainWindow is overwritten: the old handle is released only while its
    // receiver is still our previous window, so a registration another receiver has taken over
    // stays.
    if (old != 0 && old != mainWindowHandle && NativeMessages::receiver(old) == s.mainWindow.data())
        NativeMessages::registerReceiver(old, nullptr);
    s.mainWindow = mainWindow;
    if (mainWindowHandle != 0)
        NativeMessages::registerReceiver(mainWindowHandle, mainWindow);
}

QObject* OrvantisHooks::application()
{
    return state().application.data();
}

QWidget* OrvantisHooks::mainWindow()
{
    return state().mainWindow.data();
}

quintptr OrvantisHooks::mainWindowHandle()
{
    return state().handle.load();
}

int OrvantisHooks::virtualKey()
{
    return state().virtualKey.load();
}

int OrvantisHooks::mouseMessage()
{
    return state().mouseMessage.load();
}

bool OrvantisHooks::isInitialized()
{
    // Already true while the first Install call is running, since the module is stored before it.
    return state().module.load() != nullptr;
}

void OrvantisHooks::setLibraryPath(const QString& path)
{
    // Takes effect at the next thread start; an empty path brings back the default in the current
    // folder.
    state().libraryPath = path;
}

void OrvantisHooks::setDeinitWaitMsecs(int msecs)
{
    state().deinitWaitMsecs = msecs;
}
