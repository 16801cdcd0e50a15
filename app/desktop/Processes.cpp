/*
 * Finds and kills processes through /proc, chosen by program file name and by the folder the
 * program lies in. Searches by name walk the process ids, narrow them by owner, folder and name,
 * and hand each match to a callback; killing repeats those checks, because an id may have changed
 * hands since it was listed. Failures to kill travel in errno, where ESRCH means the process is
 * gone or no longer matches. Ending a process by its id alone skips the owner, folder and name
 * checks.
 */
#include "desktop/Processes.h"

#include "desktop/LastError.h"
#include "log/AppLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

AppLogger* log() { return AppLog::instance()->system(); }

// Owner and parent of a process, from /proc/<pid>/status.
struct ProcessStatus
{
    bool read = false;
    uint realUid = 0;
    uint effectiveUid = 0;
    // Stays -1 when no PPid line is read; that equals no process id, so endProcess does not wait
    // for such a process.
    qint64 parent = -1;
};

ProcessStatus readStatus(quint32 pid)
{
    ProcessStatus status;
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return status;
    bool haveUid = false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The real id comes first and the effective one second: "Uid: 1000 0 0 0" reads as 1000
        // and 0, which isCurrentUsers rejects because both must be the caller's.
        if (fields.size() >= 3 && fields.at(0) == "Uid:") {
            bool realOk = false, effectiveOk = false;
            status.realUid = fields.at(1).toUInt(&realOk);
            status.effectiveUid = fields.at(2).toUInt(&effectiveOk);
            haveUid = realOk && effectiveOk;
        } else if (fields.size() >= 2 && fields.at(0) == "PPid:") {
            status.parent = fields.at(1).toLongLong();
        }
    }
    status.read = haveUid;
    return status;
}

bool isCurrentUsers(const ProcessStatus& status)
{
    const uint self = static_cast<uint>(getuid());
    return status.read && status.realUid == self && status.effectiveUid == self;
}

QString folderPath(const QString& folder)
{
    // Program paths from /proc have their links resolved, so the folder's must be too; a folder
    // that does not exist has no canonical path and is only made absolute and cleaned.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

// Sends SIGKILL to the process the id names now; the process is held by a
// descriptor while it is checked, so a recycled id is never signalled.
// Reaps it when it is our child.
bool endProcess(quint32 pid, const QString& name, const QStringList* folders)
{
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0u));
    // ENOSYS means a kernel without this call; the signal then goes out by id through kill().
    if (handle < 0 && errno != ENOSYS)
        return false;
    const ProcessStatus status = readStatus(pid);
    if (folders) {
        QString program;
        if (!isCurrentUsers(status) || !getProcessProgram(pid, program) || !isProgramBelow(program, *folders)
            || QFileInfo(program).fileName().compare(name, Qt::CaseInsensitive) != 0) {
            if (handle >= 0)
                ::close(handle);
            // Set after close(), which may change errno; killProcessesByName takes ESRCH for a
            // process that needs no killing.
            errno = ESRCH;
            return false;
        }
    }
    const int sent = handle >= 0 ? static_cast<int>(::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0u))
                                 : ::kill(static_cast<pid_t>(pid), SIGKILL);
    // Kept across waitpid() and close(), as callers judge a failed signal by errno.
    const int error = errno;
    if (sent == 0 && status.parent == static_cast<qint64>(getpid())) {
        // Ours to reap: a killed child would stay a zombie.
        while (waitpid(static_cast<pid_t>(pid), nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (handle >= 0)
        ::close(handle);
    errno = error;
    return sent == 0;
}

// Calls `found` for every other process of ours running `name`; false when
// the process list cannot be read.
template <typename Found>
bool forEachOwnProcess(const QString& name, const QStringList& folders, Found found)
{
    // Room for 4096 ids, passed on as 16384 bytes; ids beyond that are not looked at.
    QVector<quint32> ids(4096);
    const int count = enumerateProcesses(ids.data(), ids.size() * static_cast<int>(sizeof(quint32)));
    if (count == 0) {
        log()->error("Unable to get process list");
        return false;
    }
    // The calling process is left out, so a program can look for other copies of itself.
    const quint32 self = static_cast<quint32>(getpid());
    for (int i = 0; i < count; ++i) {
        QString program;
        if (ids[i] == self || !getProcessProgram(ids[i], program) || !isProgramBelow(program, folders)
            || QFileInfo(program).fileName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        found(ids[i]);
    }
    return true;
}

} // namespace

int enumerateProcesses(quint32* ids, int tableBytes)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const int capacity = tableBytes / static_cast<int>(sizeof(quint32));
    int count = 0;
    for (const QString& entry : entries) {
        bool ok = false;
        const uint pid = entry.toUInt(&ok);
        // Entries such as "sys" are not numbers and are skipped, as are ids that no longer fit.
        if (!ok || count >= capacity)
            continue;
        ids[count++] = pid;
    }
    if (count == 0)
        log()->error("Error calling EnumProcesses: %1", QStringLiteral("/proc"));
    return count;
}

bool getProcessProgram(quint32 pid, QString& program)
{
    program.clear();
    if (!isCurrentUsers(readStatus(pid)))
        return false;
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (target.isEmpty())
        return false;
    // A replaced program file reads "<path> (deleted)".
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    // With the suffix gone, a process whose program file was replaced still matches its folder and
    // name.
    program = target;
    return true;
}

bool isProgramBelow(const QString& program, const QStringList& folders)
{
    if (program.isEmpty())
        return false;
    for (const QString& folder : folders) {
        // An empty name would resolve to the working directory and match programs below it.
        if (folder.isEmpty())
            continue;
        QString prefix = folderPath(folder);
        // The closing slash keeps /opt/zelto from matching /opt/zelto2/bin.
        if (!prefix.endsWith(QLatin1Char('/')))
            prefix += QLatin1Char('/');
        if (program.startsWith(prefix))
            return true;
    }
    return false;
}

bool getProcessName(quint32 pid, QString& name, quint32& processId)
{
    processId = pid;
    QString program;
    if (!getProcessProgram(pid, program)) {
        log()->trace("Unable to read the program of process %1", static_cast<int>(pid));
        name = QStringLiteral("<unknown>");
        return false;
    }
    name = QFileInfo(program).fileName();
    return true;
}

bool killProcessesByName(const QString& name, const QStringList& programFolders)
{
    bool allEnded = true;
    const bool listed = forEachOwnProcess(name, programFolders, [&](quint32 pid) {
        if (endProcess(pid, name, &programFolders)) {
            log()->info("%1 found and killed", name);
        } else if (errno != ESRCH) {
            // One that ended meanwhile needs no killing.
            log()->error("Unable to kill %1", name);
            allEnded = false;
        }
    });
    // Finding no match is a success; only an unreadable list or a failed kill gives false.
    return listed && allEnded;
}

bool isProcessRunning(const QString& name, const QStringList& programFolders)
{
    bool running = false;
    // An unreadable list also reads as not running, since the result is dropped here.
    forEachOwnProcess(name, programFolders, [&](quint32) { running = true; });
    return running;
}

bool terminateProcessById(quint32 pid)
{
    // Id 0 would make kill() signal the caller's whole process group, so it is turned away before
    // endProcess.
    if (pid == 0 || !endProcess(pid, QString(), nullptr)) {
        if (pid == 0)
            errno = ESRCH;
        log()->error("Error at TerminateProcess: %1", lastErrorText());
        return false;
    }
    return true;
}

bool killOldVersionProcess(const QStringList& programFolders)
{
    // Case is ignored in the name, and the calling process is spared even if it bears it.
    return killProcessesByName(QStringLiteral("zeltodesktop"), programFolders);
}
