#include "platform/CrashHandler.h"

#include <QByteArray>

#include "platform/OutsidePageVerdict.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sys/syscall.h>
#include <unistd.h>

#include "ChildDescriptors.h"

extern char** environ;

namespace {

const int kSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };

// Everything the handlers touch is built beforehand in static storage.
char g_launcher[4096];
char g_pid[24];
char g_switch[] = "/crashdialog";
char g_hiddenSwitch[] = "/hidden";
char g_noCopySwitch[] = "/nocopy";
char* g_argvShown[5];
char* g_argvHidden[6];
volatile sig_atomic_t g_hidden = 0;
bool g_installed = false;

// The thread in the crash path, 0 while none is: taken by one
// compare-and-swap, lock-free, so that the watch's thread and a crashing
// one never both go on.
std::atomic<pid_t> g_enteredBy { 0 };
static_assert(std::atomic<pid_t>::is_always_lock_free, "the crash path's guard must be safe in a signal handler");

[[noreturn]] void replaceWithDialog(int sig, const char* verdictKind)
{
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    pid_t first = 0;
    if (g_enteredBy.compare_exchange_strong(first, self)) {
        OutsidePageVerdict::write(verdictKind);
        ChildDescriptors::closeTheRestOnExec();
        execve(g_launcher, g_hidden ? g_argvHidden : g_argvShown, environ);
    } else if (first != self) {
        // Another thread is on its way to the dialog; its exec, or its
        // end when none is possible, ends this thread too.
        for (;;)
            pause();
    }
    // No dialog possible, or a fault inside this path: the default action
    // ends the process.
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void onSignal(int sig)
{
    replaceWithDialog(sig, "crash");
}

void onTerminate()
{
    replaceWithDialog(SIGABRT, "crash");
}

} // namespace

namespace CrashHandler {

void install(const QByteArray& launcherPath, bool noCopy)
{
    unblockSignals();
    if (launcherPath.isEmpty() || static_cast<size_t>(launcherPath.size()) >= sizeof g_launcher)
        return;
    std::memcpy(g_launcher, launcherPath.constData(), static_cast<size_t>(launcherPath.size()));
    g_launcher[launcherPath.size()] = '\0';
    std::snprintf(g_pid, sizeof g_pid, "%ld", static_cast<long>(getpid()));
    g_argvShown[0] = g_launcher;
    g_argvShown[1] = g_switch;
    g_argvShown[2] = g_pid;
    g_argvShown[3] = noCopy ? g_noCopySwitch : nullptr;
    g_argvShown[4] = nullptr;
    g_argvHidden[0] = g_launcher;
    g_argvHidden[1] = g_switch;
    g_argvHidden[2] = g_pid;
    g_argvHidden[3] = g_hiddenSwitch;
    g_argvHidden[4] = noCopy ? g_noCopySwitch : nullptr;
    g_argvHidden[5] = nullptr;
    g_enteredBy.store(0);

    if (!g_installed) {
        // Room for the handler when the fault is a stack overflow; never freed.
        static char* altStack = static_cast<char*>(std::malloc(SIGSTKSZ * 4));
        stack_t stack{};
        stack.ss_sp = altStack;
        stack.ss_size = SIGSTKSZ * 4;
        if (altStack)
            sigaltstack(&stack, nullptr);
        g_installed = true;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaction(sig, &action, nullptr);
    std::set_terminate(onTerminate);
}

void setMainWindowHidden(bool hidden)
{
    g_hidden = hidden ? 1 : 0;
}

bool mainWindowHidden()
{
    return g_hidden != 0;
}

void endThroughCrashPath(const char* verdictKind)
{
    replaceWithDialog(SIGABRT, verdictKind);
}

void unblockSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kSignals)
        sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

} // namespace CrashHandler
