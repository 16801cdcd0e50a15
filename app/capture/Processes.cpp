/*
 * Lists process ids from the numeric folders of /proc, resolves an id to a program's base name,
 * and ends processes with SIGKILL. The two searches by name first take a snapshot of the ids, then
 * resolve them one by one. A process that has gone by the time its name is looked up has nothing
 * left to read, so it is passed over like any other without a readable name.
 */
#include "capture/Processes.h"

#include "capture/LastError.h"
#include "core/AppLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QVector>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

AppLogger* log() { return AppLog::instance()->system(); }

} // namespace

int enumerateProcesses(quint32* ids, int tableBytes)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The size comes in bytes, not entries: 16384 bytes hold 4096 ids.
    const int capacity = tableBytes / static_cast<int>(sizeof(quint32));
    int count = 0;
    for (const QString& entry : entries) {
        bool ok = false;
        const uint pid = entry.toUInt(&ok);
        // Folders such as "sys" do not parse as a number and are skipped, as are ids past the
        // table's end.
        if (!ok || count >= capacity)
            continue;
        ids[count++] = pid;
    }
    if (count == 0)
        log()->error("Error calling EnumProcesses: %1", QStringLiteral("/proc"));
    return count;
}

bool getProcessName(quint32 pid, QString& name, quint32& processId)
{
    // Set before any lookup, so the caller has the id even when the name stays unknown.
    processId = pid;
    const QString base = QStringLiteral("/proc/%1").arg(pid);
    QString program = QFileInfo(base + QStringLiteral("/exe")).symLinkTarget();
    if (program.isEmpty()) {
        // Another user's process: its command line is still readable.
        QFile cmdline(base + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly)) {
            const QByteArray first = cmdline.read(4096);
            program = QFile::decodeName(first.left(first.indexOf('\0')));
        }
    }
    // Kernel threads end up here, since they have neither a program link nor a command line.
    if (program.isEmpty()) {
        log()->trace("Unable to read the program of process %1", static_cast<int>(pid));
        name = QStringLiteral("<unknown>");
        return false;
    }
    // A replaced program file reads "<path> (deleted)".
    if (program.endsWith(QLatin1String(" (deleted)")))
        program.chop(10);
    // For example, "/opt/app/tool (deleted)" has become "/opt/app/tool" by now and yields "tool".
    name = QFileInfo(program).fileName();
    return true;
}

bool killProcessesByName(const QString& name)
{
    QVector<quint32> ids(4096);
    const int count = enumerateProcesses(ids.data(), ids.size() * static_cast<int>(sizeof(quint32)));
    if (count == 0) {
        log()->error("Unable to get process list");
        return false;
    }
    bool allEnded = true;
    const quint32 self = static_cast<quint32>(getpid());
    for (int i = 0; i < count; ++i) {
        QString processName;
        quint32 pid = 0;
        // The own id is tested first, so a program can end its other copies without ending itself.
        if (ids[i] == self || !getProcessName(ids[i], processName, pid)
            || processName.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (::kill(static_cast<pid_t>(pid), SIGKILL) == 0) {
            log()->info("%1 found and killed", name);
        } else {
            log()->error("Unable to kill %1", name);
            // One failure does not stop the loop; the remaining matches are still tried. With no
            // match at all the result stays true.
            allEnded = false;
        }
    }
    return allEnded;
}

bool isProcessRunning(const QString& name)
{
    QVector<quint32> ids(4096);
    const int count = enumerateProcesses(ids.data(), ids.size() * static_cast<int>(sizeof(quint32)));
    if (count == 0) {
        log()->error("Unable to get process list");
        return false;
    }
    bool running = false;
    for (int i = 0; i < count; ++i) {
        QString processName;
        quint32 pid = 0;
        if (getProcessName(ids[i], processName, pid) && processName.compare(name, Qt::CaseInsensitive) == 0)
            running = true;
    }
    return running;
}

bool terminateProcessById(quint32 pid)
{
    // Id 0 must not reach kill(), which would signal the caller's whole process group. ESRCH is
    // set instead, so that the log line below has an error to describe.
    if (pid == 0 || ::kill(static_cast<pid_t>(pid), SIGKILL) != 0) {
        if (pid == 0)
            errno = ESRCH;
        log()->error("Error at TerminateProcess: %1", lastErrorText());
        return false;
    }
    return true;
}

bool killOldVersionProcess()
{
    return killProcessesByName(QStringLiteral("zeltodesktop"));
}
