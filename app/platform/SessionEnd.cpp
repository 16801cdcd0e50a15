/*
 * Turns termination signals into a Qt signal through a pipe. The handler writes the signal's
 * number to one end; the notifier on the other end wakes slotSignalPipe() in the event loop, so
 * nothing is emitted until that loop runs. The pipe belongs to the process and outlives the
 * object.
 */
#include "platform/SessionEnd.h"

#include "log/AppLog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = { -1, -1 };

void onSignal(int sig)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    if (g_pipe[1] >= 0) {
        const ssize_t ignored = write(g_pipe[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

} // namespace

SessionEnd::SessionEnd(QObject* parent)
    : QObject(parent)
{
    if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        AppLog::instance()->system()->error("Unable to create the signal pipe; SIGTERM, SIGHUP and SIGINT end the process at once");
    }
    if (g_pipe[0] >= 0) {
        m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SessionEnd::slotSignalPipe);
        struct sigaction action {};
        action.sa_handler = onSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigset_t set;
        sigemptyset(&set);
        for (int sig : { SIGTERM, SIGHUP, SIGINT }) {
            sigaction(sig, &action, nullptr);
            sigaddset(&set, sig);
        }
        // A signal mask is inherited through exec, so these signals may arrive blocked.
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
    }
}

SessionEnd::~SessionEnd()
{
    // Back to the default action: nothing reads the pipe any more.
    for (int sig : { SIGTERM, SIGHUP, SIGINT })
        signal(sig, SIG_DFL);
}

void SessionEnd::slotSignalPipe()
{
    unsigned char byte = 0;
    bool got = false;
    // Empties the pipe, so several signals give one sessionEnding(); with SIGINT then SIGTERM
    // waiting, 15 is kept.
    while (read(g_pipe[0], &byte, 1) == 1)
        got = true;
    if (!got)
        return;
    m_lastSignal = byte;
    AppLog::instance()->system()->info("Signal %1 received: shutting down", static_cast<int>(byte));
    emit sessionEnding();
}
