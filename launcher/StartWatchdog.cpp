/*
 * Waits for one program on trial and turns three sources, waitpid, the program's channel and the
 * display, into a single End record. Each turn of the loop looks first for the program's end, then
 * at the display, the window, the up-time and the deadline; once the outcome is settled it only
 * waits for the end. The signal handler shares two globals with watch(), so one process can run
 * one watch at a time. The ending signals are blocked before the program is made, and watch()
 * unblocks them when its handlers are in place.
 */
#include "StartWatchdog.h"

#include "TrialDisplay.h"

#include "platform/StartAttempt.h"

#include <QFile>
#include <QString>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

namespace {

const int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};
// How often a shown window is asked about again.
const int kRecheckMsecs = 500;

volatile sig_atomic_t g_program = 0;
volatile sig_atomic_t g_passed = 0;

// Runs as a signal handler, so it only sets a flag and calls kill, which is async-signal-safe. The
// pid must be positive: kill with 0 would signal the launcher's whole process group.
void passOn(int signal)
{
    if (g_program > 0) {
        g_passed = 1;
        ::kill(static_cast<pid_t>(g_program), signal);
    }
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

StartWatchdog::StartWatchdog(const std::string& folder, int boundSecs, int provenSecs,
                             std::function<bool()> instanceElsewhere, std::function<void()> prove)
    : m_folder(folder)
    , m_boundSecs(boundSecs)
    , m_provenSecs(provenSecs)
    , m_instanceElsewhere(std::move(instanceElsewhere))
    , m_prove(std::move(prove))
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
    g_passed = 0;
    struct sigaction action {};
    action.sa_handler = passOn;
    sigemptyset(&action.sa_mask);
    // The 3 here and in both sigaction loops must match the length of kEndingSignals.
    struct sigaction before[3];
    for (int i = 0; i < 3; ++i)
        ::sigaction(kEndingSignals[i], &action, &before[i]);
    // Signals held back until now are delivered here, with g_program and the handler ready;
    // unblocked earlier, they would meet the former action.
    blockEndingSignals(false);

    using Clock = std::chrono::steady_clock;
    const TrialDisplay display;
    // On X the server is asked; elsewhere the program's word is taken.
    const bool checked = TrialDisplay::onX();
    const QString folder = QFile::decodeName(m_folder.c_str());
    const auto deadline = Clock::now() + std::chrono::seconds(m_boundSecs);
    End end;
    bool listening = channel >= 0;
    // What the program said: the window it names ("w<id>;"), and the rest.
    bool claimedWindow = false;
    bool readingId = false;
    std::uint32_t windowId = 0;
    std::uint64_t digits = 0;
    bool claimedNoWindow = false;
    bool shownNow = false;
    Clock::time_point shownSince;
    Clock::time_point lastCheck;
    // Reads until nothing is left, so the channel has to be non-blocking. The parsing state lives
    // outside the lambda, so that an id split between two reads is continued.
    auto hear = [&] {
        char bytes[64];
        ssize_t got = 0;
        while ((got = ::read(channel, bytes, sizeof(bytes))) > 0) {
            for (ssize_t i = 0; i < got; ++i) {
                const char byte = bytes[i];
                if (readingId && byte >= '0' && byte <= '9') {
                    digits = digits * 10 + std::uint64_t(byte - '0');
                    // An id must fit 32 bits: 4294967295 is kept, 4294967296 is dropped at its
                    // last digit and windowId stays as it was.
                    if (digits > 0xffffffffu)
                        readingId = false;
                    continue;
                }
                // A non-digit completes the id, so "w52;" sets windowId to 52 at the ';', and is
                // then still examined as a byte of its own.
                if (readingId) {
                    readingId = false;
                    if (digits > 0)
                        windowId = std::uint32_t(digits);
                }
                if (StartAttempt::isWindowByte(byte)) {
                    claimedWindow = true;
                    readingId = true;
                    digits = 0;
                }
                claimedNoWindow = claimedNoWindow || StartAttempt::isNoWindowByte(byte);
                end.quitByUser = end.quitByUser || StartAttempt::isUserQuitByte(byte);
            }
        }
        // Every writer gone; a process the program left may keep it open.
        if (got == 0)
            listening = false;
    };
    // Whether the window the program named is shown now.
    auto shown = [&] {
        if (!checked)
            return claimedWindow || StartAttempt::hasOwnWindow(folder, program);
        return claimedWindow && display.shows(windowId, program);
    };
    // What the program said and left is read once more before a verdict:
    // one that says "window" and ends (or is ended) before the next turn of
    // the loop is judged by what it said. On X a window still counts only
    // if the server shows it then; one gone with its program was never seen.
    auto lookOnceMore = [&] {
        if (listening)
            hear();
        if (!end.window && !end.displayLost)
            end.window = shown();
        if (claimedNoWindow && !end.window && !end.noWindowNeeded && m_instanceElsewhere())
            end.noWindowNeeded = true;
    };
    for (;;) {
        const bool settled = end.noWindowNeeded || end.upTimeProven || end.displayLost;
        // Once settled, nothing depends on time and the wait may block. A passed-on signal can
        // interrupt it with EINTR, which is no end and leads back here.
        const pid_t done = ::waitpid(program, &end.status, settled ? 0 : WNOHANG);
        if (done == program || (done < 0 && errno != EINTR)) {
            lookOnceMore();
            break;
        }
        if (settled)
            continue;
        const auto now = Clock::now();
        if (checked && display.connected() && now - lastCheck >= std::chrono::milliseconds(kRecheckMsecs)
            && display.lost()) {
            end.displayLost = true;
            continue;
        }
        // Until a window is shown this asks on every turn, then once in kRecheckMsecs. A window
        // that goes and comes back starts shownSince anew, while end.window stays set.
        if (!shownNow || now - lastCheck >= std::chrono::milliseconds(kRecheckMsecs)) {
            lastCheck = now;
            const bool isShown = shown();
            if (isShown && !shownNow)
                shownSince = now;
            shownNow = isShown;
            end.window = end.window || isShown;
        }
        if (claimedNoWindow && !end.window && m_instanceElsewhere())
            end.noWindowNeeded = true;
        // With m_provenSecs 10, a window first seen at second 3 and still shown proves the folder
        // at second 13. After a passed-on signal there is no proof, as the program has been told
        // to end.
        if (shownNow && !g_passed && now - shownSince >= std::chrono::seconds(m_provenSecs)) {
            m_prove();
            end.upTimeProven = true;
            continue;
        }
        if (!end.window && !end.noWindowNeeded && now >= deadline) {
            lookOnceMore();
            if (end.window || end.noWindowNeeded)
                continue;
            ::kill(program, SIGKILL);
            // Reaps the killed program, so that no zombie stays and end.status tells of the kill.
            while (::waitpid(program, &end.status, 0) < 0 && errno == EINTR) {
            }
            end.timedOut = true;
            break;
        }
        // Bytes on the channel wake the loop at once, otherwise a turn lasts about 100 ms. A
        // closed channel would make poll return immediately each time, hence the plain sleep.
        if (listening) {
            pollfd wait{channel, POLLIN, 0};
            if (::poll(&wait, 1, 100) > 0)
                hear();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // Notes a display that went away between the last check and the program's end.
    if (checked && display.connected() && !end.displayLost)
        end.displayLost = display.lost();
    end.signalPassed = g_passed != 0;
    // Cleared first, because passOn can run until the old handlers are back and a reaped pid may
    // belong to another process.
    g_program = 0;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kEndingSignals[i], &before[i], nullptr);
    return end;
}
