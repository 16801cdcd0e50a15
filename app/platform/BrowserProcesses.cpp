/*
 * Reads the running processes from /proc and acts on them with plain system calls. A process is
 * named by the link to its program file, and list() falls back to the kernel's short name where
 * that link cannot be read. Listing is a snapshot: a process may end between list() and a later
 * call with its pid, so each call reports its own failure. Failures of the system calls become
 * text through one shared format.
 */
#include "platform/BrowserProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "platform/StdioOnlyProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace {

QString systemError(int code)
{
    return QStringLiteral("Error %1 -> %2").arg(code).arg(QString::fromLocal8Bit(std::strerror(code)));
}

// Resolves the program file of a process through its "exe" link. An empty result means failure,
// with the reason in `error`; on success `error` is left untouched.
QString programLink(quint32 pid, int& error)
{
    const QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(pid));
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(link.constData(), target.data(), static_cast<size_t>(target.size()));
    // readlink() cuts a long target silently and adds no terminator, so a completely filled buffer
    // is taken as too long rather than as a path that may be cut.
    if (n < 0 || n >= target.size()) {
        error = n < 0 ? errno : ENAMETOOLONG;
        return QString();
    }
    target.truncate(static_cast<int>(n));
    QString path = QFile::decodeName(target);
    // A program file replaced on disk (an update) reads "<path> (deleted)".
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    return path;
}

class SystemBrowserProcesses : public BrowserProcesses
{
public:
    bool list(QVector<Entry>& entries) override
    {
        entries.clear();
        QDir proc(QStringLiteral("/proc"));
        if (!proc.exists())
            return false;
        const QStringList names = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : names) {
            bool ok = false;
            const uint pid = entry.toUInt(&ok);
            // Only folders with a purely numeric name are processes; others, such as "sys" or
            // "net", are skipped.
            if (!ok)
                continue;
            int error = 0;
            QString name = QFileInfo(programLink(pid, error)).fileName();
            if (name.isEmpty()) {
                // Another user's process: its short name is still readable.
                QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
                if (comm.open(QIODevice::ReadOnly))
                    name = QString::fromLocal8Bit(comm.readAll()).trimmed();
            }
            if (!name.isEmpty())
                entries.append(Entry { pid, name });
        }
        // The calling process should itself appear in /proc, so an empty result is reported as a
        // failed reading, not as an idle system.
        return !entries.isEmpty();
    }

    QString executablePath(quint32 pid, QString& error) override
    {
        int code = 0;
        const QString path = programLink(pid, code);
        if (path.isEmpty())
            error = systemError(code);
        return path;
    }

    bool requestEnd(quint32 pid, QString& error) override
    {
        // For kill(), pid 0 means the caller's whole process group, so it is refused along with
        // the program's own pid.
        if (pid == 0 || pid == static_cast<quint32>(::getpid())) {
            error = systemError(EPERM);
            return false;
        }
        // Success means only that the signal was sent: the process may take a while to end, or
        // ignore it. A caller that needs it gone has to look again.
        if (::kill(static_cast<pid_t>(pid), SIGTERM) != 0) {
            error = systemError(errno);
            return false;
        }
        return true;
    }

    bool start(const QString& path, QString& error) override
    {
        if (!StdioOnlyProcess::startDetached(path, QStringList())) {
            error = QStringLiteral("Error starting ") + path;
            return false;
        }
        return true;
    }
};

} // namespace

BrowserProcesses* BrowserProcesses::instance()
{
    static SystemBrowserProcesses system;
    return installedOr(&system);
}
