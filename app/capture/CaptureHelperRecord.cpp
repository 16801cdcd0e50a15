#include "capture/CaptureHelperRecord.h"

#include "desktop/Processes.h"
#include "log/AppLog.h"
#include "platform/AtomicSaveDevice.h"
#include "platform/RuntimeFolder.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

AppLogger* log() { return AppLog::instance()->system(); }

QString canonicalProgram(const QString& program)
{
    const QString canonical = QFileInfo(program).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(program).absoluteFilePath()) : canonical;
}

struct Entry
{
    pid_t pid = -1;
    quint64 started = 0;
};

// Only a plain file of the user's, never through a link.
bool readEntry(const QString& path, Entry& entry)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    char buffer[64] = {};
    ssize_t n = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid())
        n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    const QList<QByteArray> fields = QByteArray(buffer, static_cast<int>(n)).simplified().split(' ');
    if (fields.size() != 2)
        return false;
    bool pidOk = false, startOk = false;
    entry.pid = static_cast<pid_t>(fields.at(0).toInt(&pidOk));
    entry.started = fields.at(1).toULongLong(&startOk);
    return pidOk && startOk && entry.pid > 0 && entry.started > 0;
}

} // namespace

QString CaptureHelperRecord::path(const QString& program)
{
    // Sessions of one user may share the runtime folder; the display tells
    // them apart.
    const QByteArray material = qgetenv("DISPLAY") + '\n' + canonicalProgram(program).toUtf8();
    const QByteArray key = QCryptographicHash::hash(material, QCryptographicHash::Sha1).toHex().left(20);
    const QString folder = RuntimeFolder::path();
    // No private folder: no record, rather than one others could plant.
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/zelto-capture-") + QString::fromLatin1(key);
}

quint64 CaptureHelperRecord::startTime(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    // The name in parentheses may hold spaces and parentheses itself.
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // Field 22 of the line, the 20th after the name.
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

bool CaptureHelperRecord::write(const QString& program, pid_t pid)
{
    const quint64 started = startTime(pid);
    if (started == 0)
        return false;
    const QString target = path(program);
    if (target.isEmpty())
        return false;
    const QByteArray text = QByteArray::number(pid) + ' ' + QByteArray::number(started) + '\n';
    // Replaces a link at the record's name, never writes through it.
    return AtomicSaveDevice::save(target, text, 0600);
}

void CaptureHelperRecord::remove(const QString& program, pid_t pid)
{
    const QString record = path(program);
    Entry entry;
    if (readEntry(record, entry) && entry.pid == pid)
        ::unlink(QFile::encodeName(record).constData());
}

bool CaptureHelperRecord::endRecorded(const QString& program)
{
    const QString record = path(program);
    Entry entry;
    if (!readEntry(record, entry))
        return false;
    ::unlink(QFile::encodeName(record).constData());
    // Held by a descriptor while it is checked: a recycled id is never
    // signalled.
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, entry.pid, 0u));
    if (handle < 0)
        return false;
    QString running;
    const bool same = startTime(entry.pid) == entry.started && getProcessProgram(static_cast<quint32>(entry.pid), running)
                      && canonicalProgram(running) == canonicalProgram(program);
    const bool ended = same && ::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0u) == 0;
    ::close(handle);
    if (ended)
        log()->info("%1 found and killed", QFileInfo(program).fileName());
    return ended;
}
