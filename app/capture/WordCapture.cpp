#include "capture/WordCapture.h"

#include "desktop/Processes.h"
#include "log/AppLog.h"
#include "platform/NativeMessages.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr std::uint32_t kRequest = NativeMessages::WmUser;
constexpr std::uint32_t kQuit = NativeMessages::WmQuit;
constexpr std::uint32_t kAnswer = NativeMessages::WmCopyData;

AppLogger* log() { return AppLog::instance()->system(); }

// The running program: the child, our end of its socket, its reader.
struct Driver
{
    std::recursive_mutex mutex;
    pid_t child = -1;
    int socket = -1;
    int stopReader = -1;
    std::thread reader;
    QString programPath;
    // A child that the reader ended for a broken frame (it may not have
    // died yet when the next request comes).
    std::atomic<pid_t> endedChild{-1};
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

void putLe(QByteArray& out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

quint64 getLe(const char* p, int bytes)
{
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uchar>(p[i]);
    return value;
}

bool sendAll(int fd, const QByteArray& bytes)
{
    qint64 sent = 0;
    while (sent < bytes.size()) {
        // A program that has ended gives an error here, never SIGPIPE.
        const ssize_t n = ::send(fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Reads the child's answers until it closes its end, breaks the protocol or
// the driver stops the reader.
void readAnswers(int socket, int stop, pid_t child)
{
    QByteArray buffer;
    pollfd fds[2] = {{socket, POLLIN, 0}, {stop, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        char chunk[4096];
        const ssize_t n = ::read(socket, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        buffer.append(chunk, static_cast<int>(n));
        while (buffer.size() >= 16) {
            const quint32 type = static_cast<quint32>(getLe(buffer.constData(), 4));
            const quint64 reply = getLe(buffer.constData() + 4, 8);
            const quint32 count = static_cast<quint32>(getLe(buffer.constData() + 12, 4));
            if (type != kAnswer || count > WordCapture::MaxAnswerBytes) {
                driver().endedChild = child;
                ::kill(child, SIGKILL);
                log()->warn("Malformed answer from ZizavedIV (type %1, %2 bytes); ending it", static_cast<qint64>(type),
                            static_cast<qint64>(count));
                return;
            }
            if (buffer.size() < static_cast<int>(16 + count))
                break;
            const QByteArray data = buffer.mid(16, static_cast<int>(count));
            buffer.remove(0, static_cast<int>(16 + count));
            NativeMessages::postNativeMessage(static_cast<quintptr>(reply), NativeMessages::WmCopyData, 0, 0, data);
        }
    }
}

// Ends the reader and releases the child's descriptors (lock held).
void releaseChild(Driver& d)
{
    if (d.stopReader >= 0) {
        const quint64 one = 1;
        const ssize_t n = ::write(d.stopReader, &one, sizeof one);
        (void)n;
    }
    if (d.reader.joinable())
        d.reader.join();
    closeFd(d.stopReader);
    closeFd(d.socket);
}

bool childRunning(Driver& d)
{
    if (d.child <= 0)
        return false;
    int status = 0;
    if (d.endedChild.load() == d.child) {
        waitpid(d.child, &status, 0);   // killed: it goes at once
        d.child = -1;
        return false;
    }
    const pid_t r = waitpid(d.child, &status, WNOHANG);
    if (r == 0)
        return true;
    d.child = -1;   // reaped (or not ours any more)
    return false;
}

void stopChild(Driver& d, bool sendQuit)
{
    if (d.child > 0) {
        if (sendQuit) {
            QByteArray quit;
            putLe(quit, kQuit, 4);
            sendAll(d.socket, quit);
        }
        ::shutdown(d.socket, SHUT_WR);
        QElapsedTimer waited;
        waited.start();
        int status = 0;
        while (waitpid(d.child, &status, WNOHANG) == 0) {
            if (waited.elapsed() >= d.quitWaitMsecs.load()) {
                log()->warn("ZizavedIV did not end within %1 ms; ending it", d.quitWaitMsecs.load());
                ::kill(d.child, SIGKILL);
                waitpid(d.child, &status, 0);
                break;
            }
            QThread::msleep(10);
        }
        d.child = -1;
    }
    releaseChild(d);
}

QString programFile(const Driver& d)
{
    return d.programPath.isEmpty() ? QDir::current().absoluteFilePath(QLatin1String(WordCapture::ProgramName))
                                   : d.programPath;
}

void start(Driver& d)
{
    const QString path = programFile(d);
    const QByteArray program = QFile::encodeName(path);
    int pair[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        log()->info("Unable to execute ZizavedIV");
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
    char* argv[] = {const_cast<char*>(program.constData()), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (rc != 0) {
        ::close(pair[0]);
        log()->info("Unable to execute ZizavedIV");
        return;
    }
    d.child = pid;
    d.socket = pair[0];
    d.stopReader = eventfd(0, EFD_CLOEXEC);
    d.reader = std::thread(readAnswers, d.socket, d.stopReader, pid);
    log()->info("ZizavedIV correctly executed");
}

} // namespace

quint32 WordCapture::packPoint(int x, int y)
{
    return (static_cast<quint32>(static_cast<quint16>(y)) << 16) | static_cast<quint16>(x);
}

pid_t WordCapture::processId()
{
    Driver& d = driver();
    std::lock_guard<std::recursive_mutex> lock(d.mutex);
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
    if (d.child > 0 || d.socket >= 0)
        stopChild(d, true);
    // Left over by an earlier run of ours: the same program file's copies
    // only, never another installation's or another user's.
    const QFileInfo program(programFile(d));
    killProcessesByName(program.fileName(), QStringList { program.absolutePath() });
    start(d);
}

bool WordCapture::slotStartCapture(long window, int x, int y)
{
    Driver& d = driver();
    std::lock_guard<std::recursive_mutex> lock(d.mutex);
    if (!childRunning(d)) {
        log()->info("Restarting ZizavedIV.exe");
        releaseChild(d);
        load();
        QThread::msleep(static_cast<unsigned long>(d.restartPauseMsecs.load()));
    }
    log()->info("Sending message to ZizavedIV.exe");
    if (d.socket >= 0) {
        QByteArray request;
        putLe(request, kRequest, 4);
        putLe(request, static_cast<quint64>(window), 8);
        putLe(request, packPoint(x, y), 4);
        sendAll(d.socket, request);
    }
    return true;
}

void WordCapture::unload()
{
    Driver& d = driver();
    std::lock_guard<std::recursive_mutex> lock(d.mutex);
    if (d.child <= 0 && d.socket < 0)
        return;
    stopChild(d, true);
    log()->info("WordCapture correctly unloaded");
}
