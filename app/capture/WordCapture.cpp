#include "capture/WordCapture.h"

#include "CaptureProtocol.h"
#include "ChildDescriptors.h"
#include "FdIo.h"
#include "capture/CaptureHelperRecord.h"
#include "log/AppLog.h"
#include "platform/NativeMessages.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The frames are the window messages they stand for.
static_assert(CaptureProtocol::Request == NativeMessages::WmUser, "request frame");
static_assert(CaptureProtocol::Quit == NativeMessages::WmQuit, "quit frame");
static_assert(CaptureProtocol::Answer == NativeMessages::WmCopyData, "answer frame");
// A program that ends sooner than this after its start is started again
// after a longer pause each time, up to the longest.
constexpr qint64 kSteadyLifeMsecs = 2000;
constexpr int kLongestPauseMsecs = 30000;
// A capture that a program owed when it ended is asked again of the next
// one when that comes within this pause; otherwise it fails at once.
constexpr int kAskAgainPauseMsecs = 1000;

AppLogger* log() { return AppLog::instance()->system(); }

// A request sent to the program and not answered yet.
struct Request
{
    quint64 number = 0;
    quintptr window = 0;
    int x = 0;
    int y = 0;
    bool askedAgain = false;
};

// The running program and the thread that watches it.
struct Driver
{
    // Loads, unloads and requests, one at a time.
    std::recursive_mutex mutex;
    // The fields below, shared with the watcher.
    std::mutex state;
    std::condition_variable changed;
    pid_t child = -1;
    int socket = -1;
    // The requests the running child has still to answer, oldest first: it
    // answers each request once, in order.
    std::deque<Request> unanswered;
    // The newest request a child owed when it ended (number 0: none): the
    // next child is asked for it, or it fails at once. The older ones were
    // given up already (the window waits for one capture at a time).
    Request owed;
    bool stopping = false;
    bool watching = false;
    // The child ended for owing an answer, until a request has waited for
    // its replacement.
    pid_t ended = -1;
    std::thread watcher;
    QString programPath;
    std::atomic<int> quitWaitMsecs{WordCapture::QuitWaitMsecs};
    std::atomic<int> restartPauseMsecs{WordCapture::RestartPauseMsecs};
};

Driver& driver()
{
    static Driver d;
    return d;
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool sendAll(int fd, const std::string& bytes)
{
    return FdIo::sendAll(fd, bytes.data(), bytes.size());
}

QString programFile(const Driver& d)
{
    return d.programPath.isEmpty() ? QDir::current().absoluteFilePath(QLatin1String(WordCapture::ProgramName))
                                   : d.programPath;
}

// True when the child has ended, without reaping it (state lock held: only
// the watcher reaps, and only after it has cleared the child).
bool hasEnded(pid_t child)
{
    siginfo_t info {};
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

// Starts the program (state lock held); false, logged, when it cannot.
bool spawnChild(Driver& d, const QString& path)
{
    const QByteArray program = QFile::encodeName(path);
    int pair[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        log()->info("Unable to execute ZizavedIV");
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
    ChildDescriptors::closeTheRest(&actions);
    char* argv[] = {const_cast<char*>(program.constData()), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (rc != 0) {
        ::close(pair[0]);
        log()->info("Unable to execute ZizavedIV");
        return false;
    }
    d.child = pid;
    d.socket = pair[0];
    CaptureHelperRecord::write(path, pid);
    log()->info("ZizavedIV correctly executed");
    return true;
}

QString endDescription(int status)
{
    if (WIFSIGNALED(status))
        return QStringLiteral("signal %1").arg(WTERMSIG(status));
    return QStringLiteral("exit code %1").arg(WEXITSTATUS(status));
}

// Reads the child's answers until it ends, then reaps it. An answer frame
// that breaks the protocol ends the child.
int serveChild(Driver& d, pid_t child, int socket)
{
    // Without a process descriptor (an old kernel) the closed socket tells
    // the end.
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, child, 0u));
    QByteArray buffer;
    pollfd fds[2] = {{socket, POLLIN, 0}, {handle, POLLIN, 0}};
    bool ended = false;
    for (;;) {
        if (fds[0].fd < 0 && (ended || handle < 0))
            break;
        // Once it has ended, what it wrote before is still read.
        const int ready = poll(fds, 2, ended ? 0 : -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents) {
            ended = true;
            fds[1].fd = -1;
        }
        if (!fds[0].revents) {
            if (ended)
                break;
            continue;
        }
        char chunk[4096];
        const ssize_t n = ::read(socket, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fds[0].fd = -1;
            continue;
        }
        buffer.append(chunk, static_cast<int>(n));
        while (buffer.size() >= CaptureProtocol::AnswerHeadBytes) {
            const quint32 type = static_cast<quint32>(CaptureProtocol::getLe(buffer.constData(), 4));
            const quint64 reply = CaptureProtocol::getLe(buffer.constData() + 4, 8);
            const quint32 count = static_cast<quint32>(CaptureProtocol::getLe(buffer.constData() + 12, 4));
            if (type != CaptureProtocol::Answer || count > WordCapture::MaxAnswerBytes) {
                ::kill(child, SIGKILL);   // not reaped yet: still this child
                log()->warn("Malformed answer from ZizavedIV (type %1, %2 bytes); ending it", static_cast<qint64>(type),
                            static_cast<qint64>(count));
                fds[0].fd = -1;
                buffer.clear();
                break;
            }
            const int frameBytes = CaptureProtocol::AnswerHeadBytes + static_cast<int>(count);
            if (buffer.size() < frameBytes)
                break;
            const QByteArray data = buffer.mid(CaptureProtocol::AnswerHeadBytes, static_cast<int>(count));
            buffer.remove(0, frameBytes);
            quint64 request = 0;   // an answer nobody asked for is tied to no capture
            {
                std::lock_guard<std::mutex> lock(d.state);
                if (!d.unanswered.empty()) {
                    request = d.unanswered.front().number;
                    d.unanswered.pop_front();
                }
            }
            NativeMessages::postNativeMessage(static_cast<quintptr>(reply), NativeMessages::WmCopyData,
                                              static_cast<qint64>(request), 0, data);
        }
    }
    {
        // Nobody signals or writes to it from now on.
        std::lock_guard<std::mutex> lock(d.state);
        d.child = -1;
        closeFd(d.socket);
        // One ended for hanging owed a capture the window has given up.
        d.owed = d.unanswered.empty() || d.ended == child ? Request() : d.unanswered.back();
        d.unanswered.clear();
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (handle >= 0)
        ::close(handle);
    return status;
}

// Sends a request to the running child (state lock held).
void send(Driver& d, const Request& request)
{
    if (d.socket < 0)
        return;
    // Noted before it is sent: the watcher takes it under the state lock.
    d.unanswered.push_back(request);
    if (!sendAll(d.socket, CaptureProtocol::requestFrame(request.window, request.x, request.y)))
        d.unanswered.pop_back();
}

// The window's wait for the capture a program owed ends now, with no word.
void failOwed(Driver& d)
{
    if (d.owed.number == 0)
        return;
    log()->warn("ZizavedIV ended without answering capture %1; it fails", static_cast<qint64>(d.owed.number));
    NativeMessages::postNativeMessage(d.owed.window, NativeMessages::WmCopyData, static_cast<qint64>(d.owed.number),
                                      WordCapture::NoAnswer);
    d.owed = Request();
}

// The capture a program owed goes to the one just started, once (state lock
// held).
void askOwedAgain(Driver& d)
{
    if (d.owed.number == 0)
        return;
    if (d.owed.askedAgain) {
        failOwed(d);
        return;
    }
    Request again = d.owed;
    d.owed = Request();
    again.askedAgain = true;
    log()->info("Asking ZizavedIV again for capture %1", static_cast<qint64>(again.number));
    send(d, again);
}

// Watches the program from its start until the driver stops: each one that
// ends (killed, crashed) is reaped at once and a new one started, so that it
// watches the selection before the next capture. One that keeps ending
// soon after its start waits longer each time.
void watch(Driver& d, QString path, pid_t child, int socket)
{
    int pause = d.restartPauseMsecs.load();
    for (;;) {
        QElapsedTimer lived;
        lived.start();
        const int status = serveChild(d, child, socket);
        CaptureHelperRecord::remove(path, child);
        std::unique_lock<std::mutex> lock(d.state);
        if (!d.stopping) {
            log()->warn("ZizavedIV ended (%1); starting it again", endDescription(status));
            pause = lived.elapsed() < kSteadyLifeMsecs ? std::min(pause * 2, kLongestPauseMsecs)
                                                       : d.restartPauseMsecs.load();
            // Asked once again, and only of a program that comes soon.
            if (d.owed.askedAgain || pause > kAskAgainPauseMsecs)
                failOwed(d);
            d.changed.wait_for(lock, std::chrono::milliseconds(pause), [&] { return d.stopping; });
        }
        // A stop keeps what is owed for the program a load starts next.
        if (d.stopping) {
            d.watching = false;
            d.changed.notify_all();
            return;
        }
        // The next request starts one when this fails.
        if (!spawnChild(d, path)) {
            failOwed(d);
            d.watching = false;
            d.changed.notify_all();
            return;
        }
        child = d.child;
        socket = d.socket;
        askOwedAgain(d);
        d.changed.notify_all();
    }
}

// Starts the program and its watcher (driver lock held).
void start(Driver& d)
{
    const QString path = programFile(d);
    std::lock_guard<std::mutex> lock(d.state);
    if (!spawnChild(d, path)) {
        failOwed(d);
        return;
    }
    askOwedAgain(d);
    d.stopping = false;
    d.watching = true;
    d.watcher = std::thread(watch, std::ref(d), path, d.child, d.socket);
}

// Asks the program to quit, ends it when it does not within the quit wait,
// and ends the watcher (driver lock held). False when nothing was started.
bool stop(Driver& d)
{
    if (!d.watcher.joinable())
        return false;
    std::unique_lock<std::mutex> lock(d.state);
    d.stopping = true;
    d.changed.notify_all();
    if (d.child > 0) {
        std::string quit;
        CaptureProtocol::putLe(quit, CaptureProtocol::Quit, CaptureProtocol::KindBytes);
        sendAll(d.socket, quit);
        ::shutdown(d.socket, SHUT_WR);
    }
    const int wait = d.quitWaitMsecs.load();
    if (!d.changed.wait_for(lock, std::chrono::milliseconds(wait), [&] { return !d.watching; }) && d.child > 0) {
        log()->warn("ZizavedIV did not end within %1 ms; ending it", wait);
        ::kill(d.child, SIGKILL);
    }
    lock.unlock();
    d.watcher.join();
    d.stopping = false;
    return true;
}

} // namespace

quint32 WordCapture::packPoint(int x, int y)
{
    return CaptureProtocol::packPoint(x, y);
}

pid_t WordCapture::processId()
{
    Driver& d = driver();
    std::lock_guard<std::mutex> lock(d.state);
    return d.child;
}

void WordCapture::setProgramPath(const QString& path)
{
    Driver& d = driver();
    std::lock_guard<std::recursive_mutex> lock(d.mutex);
    d.programPath = path;
}

void WordCapture::setQuitWaitMsecs(int msecs)
{
    driver().quitWaitMsecs = msecs;
}

void WordCapture::setRestartPauseMsecs(int msecs)
{
    driver().restartPauseMsecs = msecs;
}

void WordCapture::load()
{
    Driver& d = driver();
    std::lock_guard<std::recursive_mutex> lock(d.mutex);
    // A copy of ours that still runs is stopped the proper way first.
    stop(d);
    // Left over by an earlier run in this session: only the copy it
    // recorded, never another session's or another user's.
    CaptureHelperRecord::endRecorded(programFile(d));
    start(d);
}

bool WordCapture::slotStartCapture(long window, int x, int y, quint64 request)
{
    Driver& d = driver();
    std::lock_guard<std::recursive_mutex> lock(d.mutex);
    bool running = false;
    {
        std::unique_lock<std::mutex> state(d.state);
        // One ended for hanging is replaced after the restart pause: the
        // request goes to the new one, not to the one on its way out.
        if (d.ended > 0) {
            d.changed.wait_for(state, std::chrono::milliseconds(d.quitWaitMsecs.load()),
                               [&] { return (d.child > 0 && d.child != d.ended) || !d.watching; });
            d.ended = -1;
        }
        running = d.child > 0 && !hasEnded(d.child);
    }
    if (!running) {
        log()->info("Restarting ZizavedIV.exe");
        load();
        QThread::msleep(static_cast<unsigned long>(d.restartPauseMsecs.load()));
    }
    log()->info("Sending message to ZizavedIV.exe");
    std::lock_guard<std::mutex> state(d.state);
    Request sent;
    sent.number = request;
    sent.window = static_cast<quintptr>(window);
    sent.x = x;
    sent.y = y;
    send(d, sent);
    return true;
}

bool WordCapture::endIfUnanswered(quint64 request)
{
    Driver& d = driver();
    std::lock_guard<std::mutex> lock(d.state);
    if (request == 0 || d.child <= 0
        || std::none_of(d.unanswered.begin(), d.unanswered.end(),
                        [request](const Request& sent) { return sent.number == request; }))
        return false;
    // The watcher reaps it and starts a new one, as for any that ends.
    log()->warn("ZizavedIV did not answer capture %1 in time; ending it", static_cast<qint64>(request));
    d.ended = d.child;
    ::kill(d.child, SIGKILL);
    return true;
}

void WordCapture::unload()
{
    Driver& d = driver();
    std::lock_guard<std::recursive_mutex> lock(d.mutex);
    if (stop(d))
        log()->info("WordCapture correctly unloaded");
    // No program is left to ask.
    std::lock_guard<std::mutex> state(d.state);
    d.owed = Request();
}
