#include "StartWatchdog.h"

#include "platform/StartAttempt.h"

#include <QFile>
#include <QString>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

const int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

volatile sig_atomic_t g_program = 0;

void passOn(int signal)
{
    if (g_program > 0)
        ::kill(static_cast<pid_t>(g_program), signal);
}

sigset_t endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals)
        sigaddset(&set, signal);
    return set;
}

} // namespace

StartWatchdog::StartWatchdog(const std::string& folder, int boundSecs)
    : m_folder(folder)
    , m_boundSecs(boundSecs)
{
}

void StartWatchdog::blockEndingSignals(bool block)
{
    const sigset_t set = endingSignals();
    ::sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

StartWatchdog::End StartWatchdog::watch(pid_t program, int channel)
{
    g_program = program;
    struct sigaction action {};
    action.sa_handler = passOn;
    sigemptyset(&action.sa_mask);
    struct sigaction before[3];
    for (int i = 0; i < 3; ++i)
        ::sigaction(kEndingSignals[i], &action, &before[i]);
    blockEndingSignals(false);

    const QString folder = QFile::decodeName(m_folder.c_str());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_boundSecs);
    End end;
    bool listening = channel >= 0;
    auto hear = [&] {
        char bytes[64];
        ssize_t got = 0;
        while ((got = ::read(channel, bytes, sizeof(bytes))) > 0) {
            for (ssize_t i = 0; i < got; ++i) {
                end.window = end.window || StartAttempt::isWindowByte(bytes[i]);
                end.noWindowNeeded = end.noWindowNeeded || StartAttempt::isNoWindowByte(bytes[i]);
            }
        }
        // Every writer gone; a process the program left may keep it open.
        if (got == 0)
            listening = false;
    };
    for (;;) {
        // Once its window is there, nothing but its end is awaited.
        const bool settled = end.window || end.noWindowNeeded;
        const pid_t done = ::waitpid(program, &end.status, settled ? 0 : WNOHANG);
        if (done == program || (done < 0 && errno != EINTR)) {
            if (listening)
                hear();
            break;
        }
        if (settled)
            continue;
        if (!end.window)
            end.window = StartAttempt::hasOwnWindow(folder, program);
        if (!end.window && !end.noWindowNeeded && std::chrono::steady_clock::now() >= deadline) {
            ::kill(program, SIGKILL);
            while (::waitpid(program, &end.status, 0) < 0 && errno == EINTR) {
            }
            end.timedOut = true;
            break;
        }
        if (listening) {
            pollfd wait{channel, POLLIN, 0};
            if (::poll(&wait, 1, 100) > 0)
                hear();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    g_program = 0;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kEndingSignals[i], &before[i], nullptr);
    return end;
}
