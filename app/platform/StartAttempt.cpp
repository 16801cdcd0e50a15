#include "platform/StartAttempt.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char kAttempt[] = ".start_attempt";
const char kStarted[] = ".started";

QByteArray pathIn(const QString& folder, const char* name)
{
    return QFile::encodeName(folder) + '/' + name;
}

bool failure(QString* why, const QByteArray& path, int error)
{
    if (why)
        *why = QFile::decodeName(path) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    return false;
}

bool isRegularFile(const QByteArray& path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// The descriptor of this process's attempt, kept open to hold the lock.
int& ownAttempt()
{
    static int fd = -1;
    return fd;
}

} // namespace

StartAttempt::State StartAttempt::state(const QString& folder)
{
    if (isRegularFile(pathIn(folder, kStarted)))
        return Started;
    const QByteArray attempt = pathIn(folder, kAttempt);
    struct stat info;
    if (::lstat(attempt.constData(), &info) != 0)
        return NeverTried;
    // Anything but a plain file in its place was not made by a start.
    if (!S_ISREG(info.st_mode))
        return Failed;
    const int fd = ::open(attempt.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Failed;
    const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return free ? Failed : Starting;
}

bool StartAttempt::begin(const QString& folder, QString* why)
{
    // Made under a name of its own and locked before it takes the record's
    // name, so that no other start sees a record without its lock.
    const QByteArray attempt = pathIn(folder, kAttempt);
    const QByteArray made = attempt + '.' + QByteArray::number(qint64(::getpid()));
    ::unlink(made.constData());
    const int fd = ::open(made.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return failure(why, made, errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(made.constData(), attempt.constData()) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(made.constData());
        return failure(why, attempt, error);
    }
    if (ownAttempt() >= 0)
        ::close(ownAttempt());
    ownAttempt() = fd;
    return true;
}

bool StartAttempt::markStarted(const QString& folder, QString* why)
{
    if (!isRegularFile(pathIn(folder, kAttempt)) || isRegularFile(pathIn(folder, kStarted)))
        return true;
    const QByteArray started = pathIn(folder, kStarted);
    const int fd = ::open(started.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST)
        return failure(why, started, errno);
    if (fd >= 0 && ::close(fd) != 0)
        return failure(why, started, errno);
    return true;
}

bool StartAttempt::isRecordName(const QString& name)
{
    return name == QLatin1String(kAttempt) || name == QLatin1String(kStarted)
        || name.startsWith(QLatin1String(kAttempt) + QLatin1Char('.'));
}
