/*
 * Starts the checker program as a child process, gathers its standard output through a pipe and
 * turns the way it ended into a Result. The parent waits for two events, the end of the output and
 * the end of the process, and gives up on both at one deadline. The child is then killed if need
 * be and reaped, and only after that is its status read. The exit status picks the outcome, while
 * the text it wrote only supplies the reason.
 */
#include "StoreChecker.h"

#include "TokyoCabinetApi.h"

#include "ChildDescriptors.h"
#include "FdIo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

const char* const StoreChecker::ProgramName = "zelto_storecheck";

namespace {

// The checker's answer is one line.
const std::size_t kMaxAnswer = 1024;

// Exit codes of the checker.
const int kExitSound = 0;
const int kExitDamaged = 1;
const int kExitUsage = 2;
const int kExitOverMemory = 3;
const int kExitNotChecked = 4;

using Clock = std::chrono::steady_clock;

long long msecsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Leaves -1 behind, so closing twice does nothing. The loop in run() also relies on it: a negative
// descriptor means closed there, and poll skips it.
void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Reads what is there; false at the end or on an error.
bool readSome(int fd, std::string& answer)
{
    char chunk[4096];
    const ssize_t n = FdIo::readSome(fd, chunk, sizeof chunk);
    if (n <= 0)
        return false;
    // Output past the cap is still read but dropped, so a talkative child does not block on a full
    // pipe. With 1000 bytes held and 100 read, 24 are kept.
    if (answer.size() < kMaxAnswer)
        answer.append(chunk, std::min(static_cast<std::size_t>(n), kMaxAnswer - answer.size()));
    return true;
}

// With WNOHANG, waitpid gives 0 while the child still runs, so false can mean "not yet" as well as
// an error. `status` is meaningful only after true.
bool reaped(pid_t child, int& status, int flags)
{
    for (;;) {
        const pid_t got = waitpid(child, &status, flags);
        if (got < 0 && errno == EINTR)
            continue;
        return got == child;
    }
}

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

}  // namespace

std::string StoreChecker::programPath()
{
    return engineFolder() + "/" + ProgramName;
}

StoreChecker::Result StoreChecker::run(const std::string& program, const std::string& name, const std::string& kind,
                                       int offset, const Limits& limits)
{
    Result result;
    const Clock::time_point start = Clock::now();
    // Widened before multiplying: 256 MB gives 268435456 bytes, but 2048 MB would already overflow
    // an int.
    const std::string memory = std::to_string(static_cast<long long>(limits.memoryMegabytes) * 1024 * 1024);
    const std::string time = std::to_string(limits.timeMsecs);
    const std::string at = std::to_string(offset);
    // These pointers borrow from the strings above and from the parameters, which must all stay
    // unchanged until posix_spawn returns.
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(memory.c_str()),
                            const_cast<char*>(time.c_str()),    const_cast<char*>(kind.c_str()),
                            const_cast<char*>(at.c_str()),      const_cast<char*>(name.c_str()),
                            nullptr};

    int out[2] = {-1, -1};
    // Close-on-exec keeps both ends out of children that other threads start. The copy made by
    // dup2 for the checker's standard output does not carry the flag.
    if (pipe2(out, O_CLOEXEC) != 0) {
        result.why = std::string("no pipe: ") + std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    ChildDescriptors::closeTheRest(&actions);
    // Signals this process blocks or ignores stay out of the checker: its
    // time limit is an alarm, and a crash must end it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGALRM, SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGABRT})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and the default set take effect only through these flags.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or reading would never reach the end of the
    // output.
    closeFd(out[1]);
    // posix_spawn returns the error number itself and need not set errno.
    if (spawned != 0) {
        closeFd(out[0]);
        result.why = program + ": " + std::strerror(spawned);
        return result;
    }

    // Without a process descriptor (an old kernel) the end of the output
    // tells the end, and the program is then reaped as it ends.
    int handle = static_cast<int>(::syscall(SYS_pidfd_open, child, 0u));
    // Counted from before the spawn, so starting the program uses up part of the limit.
    const Clock::time_point deadline = start + std::chrono::milliseconds(limits.timeMsecs);
    std::string answer;
    bool ended = false;
    bool timedOut = false;
    int status = 0;
    bool statusKnown = false;
    while (out[0] >= 0 || !ended) {
        const long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        if (handle < 0 && out[0] < 0) {
            // Output closed, no descriptor: look for its end now and then.
            if (reaped(child, status, WNOHANG)) {
                statusKnown = true;
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(5LL, left)));
            continue;
        }
        pollfd fds[2] = {{out[0], POLLIN, 0}, {ended ? -1 : handle, POLLIN, 0}};
        const int ready = poll(fds, 2, static_cast<int>(std::min(left, 1000LL)));
        // `ended` is still false here, so the child is killed below before the blocking wait.
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (fds[1].revents) {
            ended = true;
            closeFd(handle);
        }
        if (fds[0].revents && !readSome(out[0], answer))
            closeFd(out[0]);
        if (ended && out[0] >= 0) {
            // Ended: what it wrote is all there.
            while (readSome(out[0], answer)) {
            }
            closeFd(out[0]);
        }
    }
    if (!statusKnown) {
        // The kill must come before the reaping: until then the process id cannot pass to another
        // process.
        if (timedOut || !ended)
            ::kill(child, SIGKILL);
        statusKnown = reaped(child, status, 0);
    }
    closeFd(out[0]);
    closeFd(handle);
    result.elapsedMsecs = msecsSince(start);

    // Tested before the status, because a child killed at the deadline would otherwise count as
    // crashed by SIGKILL.
    if (timedOut) {
        result.outcome = Outcome::PastTime;
        result.why = "its check ran past " + std::to_string(limits.timeMsecs) + " ms";
    } else if (!statusKnown) {
        result.why = "its check could not be waited for";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kExitSound) {
        result.outcome = Outcome::Sound;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kExitDamaged) {
        result.outcome = Outcome::Damaged;
        result.why = firstLine(answer);
        if (result.why.empty())
            result.why = "damaged";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kExitOverMemory) {
        result.outcome = Outcome::PastMemory;
        result.why = "its check needed more than " + std::to_string(limits.memoryMegabytes) + " MB";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kExitUsage) {
        // The outcome stays NotRun here and for kExitNotChecked, so StoreVerdicts keeps no answer
        // and the next open runs the checker again.
        result.why = "the checker refused its arguments";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kExitNotChecked) {
        result.why = firstLine(answer);
    } else if (WIFSIGNALED(status)) {
        result.outcome = Outcome::Crashed;
        result.why = "its check crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
    } else {
        // An exit code outside the known five counts as a crash, which StoreVerdicts does keep as
        // an answer.
        result.outcome = Outcome::Crashed;
        result.why = "its check ended with exit code " + std::to_string(WEXITSTATUS(status));
    }
    return result;
}
