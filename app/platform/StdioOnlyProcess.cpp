#include "platform/StdioOnlyProcess.h"

#include "ChildDescriptors.h"
#include "log/AppLog.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <future>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

void StdioOnlyProcess::setupChildProcess()
{
    // QProcess's own pipe that reports a failed exec is close-on-exec
    // already: it still works.
    ChildDescriptors::closeTheRestOnExec();
}

bool StdioOnlyProcess::startDetached(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> texts{ QFile::encodeName(program) };
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    // The thread that reaps the program whenever it ends, however long
    // after this call, is had first: where none can be (the process at its
    // limits), nothing is started and the start fails alone.
    QString why;
    try {
        std::promise<pid_t> started;
        std::thread([child = started.get_future()]() mutable {
            const pid_t pid = child.get();
            while (pid > 0 && waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        // Nothing from here throws: the thread is always told.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        ChildDescriptors::closeTheRest(&actions);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        pid_t pid = -1;
        const int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        started.set_value(rc == 0 ? pid : -1);
        return rc == 0;
    } catch (const std::system_error& e) {
        why = QString::fromLocal8Bit(e.what());
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("out of memory");
    }
    AppLog::instance()->system()->warn("%1 not started, no thread to reap it: %2", program, why);
    return false;
}
