#include "capture/WordCapture.h"

#include "capture/Processes.h"
#include "core/AppLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

pid_t g_child = -1;
int g_toChild = -1;
int g_fromChild = -1;

// The thread message that asks the program to end.
constexpr std::uint32_t kQuitMessage = 18;

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

pid_t WordCapture::processId()
{
    return g_child;
}

void WordCapture::load()
{
    AppLogger* log = AppLog::instance()->system();
    killProcessesByName(QLatin1String(ProgramName));
    if (g_child > 0)
        unload();

    const QByteArray program = QFile::encodeName(QDir::current().absoluteFilePath(QLatin1String(ProgramName)));
    int in[2] = { -1, -1 }, out[2] = { -1, -1 };
    if (::access(program.constData(), X_OK) != 0 || pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        closeFd(in[0]); closeFd(in[1]); closeFd(out[0]); closeFd(out[1]);
        log->error("Unable to execute ZizavedIV");
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    char* argv[] = { const_cast<char*>(program.constData()), nullptr };
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    closeFd(in[0]);
    closeFd(out[1]);
    if (rc != 0) {
        closeFd(in[1]);
        closeFd(out[0]);
        log->error("Unable to execute ZizavedIV");
        return;
    }
    g_child = pid;
    g_toChild = in[1];
    g_fromChild = out[0];
    log->info("ZizavedIV correctly executed");
}

void WordCapture::unload()
{
    if (g_child > 0) {
        const std::uint32_t quit = kQuitMessage;
        // A program that already ended has closed its input: no SIGPIPE.
        struct sigaction ignore {}, previous {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previous);
        const ssize_t written = ::write(g_toChild, &quit, sizeof quit);
        sigaction(SIGPIPE, &previous, nullptr);
        (void)written;
        closeFd(g_toChild);
        QElapsedTimer waited;
        waited.start();
        int status = 0;
        while (waitpid(g_child, &status, WNOHANG) == 0) {
            if (waited.elapsed() >= QuitWaitMsecs) {
                ::kill(g_child, SIGKILL);
                waitpid(g_child, &status, 0);
                break;
            }
            QThread::msleep(20);
        }
        g_child = -1;
    }
    closeFd(g_toChild);
    closeFd(g_fromChild);
    AppLog::instance()->system()->info("WordCapture correctly unloaded");
}
