#include "platform/StdioOnlyProcess.h"

#include "ChildDescriptors.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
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
    if (rc != 0)
        return false;
    // Reaped whenever it ends, however long after this call.
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
