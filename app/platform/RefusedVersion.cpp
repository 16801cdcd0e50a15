#include "platform/RefusedVersion.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char kVersionFile[] = "refused_version";
const char kNoticeFile[] = "start_failed_notice";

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

// A small file read only when it is a plain file; never through a link.
QString readSmall(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QString();
    struct stat info;
    char buffer[RefusedVersion::kMaxLength + 2];
    ssize_t length = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        length = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (length <= 0 || length > RefusedVersion::kMaxLength + 1)
        return QString();
    return QString::fromLatin1(buffer, int(length)).trimmed();
}

// Written beside its name and renamed over it: a failure at any step keeps
// the old file, and a link at the name is replaced, never written through.
bool writeSmall(const QByteArray& path, const QString& text, QString* why)
{
    const QByteArray bytes = text.left(RefusedVersion::kMaxLength).toLatin1() + '\n';
    const QByteArray made = path + ".new-" + QByteArray::number(qint64(::getpid()));
    ::unlink(made.constData());
    const int fd = ::open(made.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return failure(why, made, errno);
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0 || !written) {
        const int reason = written ? errno : error;
        ::unlink(made.constData());
        return failure(why, made, reason);
    }
    if (::rename(made.constData(), path.constData()) != 0) {
        const int error = errno;
        ::unlink(made.constData());
        return failure(why, path, error);
    }
    return true;
}

} // namespace

QString RefusedVersion::read(const QString& installFolder)
{
    return readSmall(pathIn(installFolder, kVersionFile));
}

bool RefusedVersion::remember(const QString& installFolder, const QString& version, QString* why)
{
    return writeSmall(pathIn(installFolder, kVersionFile), version, why);
}

bool RefusedVersion::leaveStartNotice(const QString& installFolder, const QString& version, QString* why)
{
    return writeSmall(pathIn(installFolder, kNoticeFile), version, why);
}

QString RefusedVersion::takeStartNotice(const QString& installFolder)
{
    const QByteArray path = pathIn(installFolder, kNoticeFile);
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return QString();
    const QString version = readSmall(path);
    // Told once: a notice that cannot be removed is not shown again and
    // again.
    if (::unlink(path.constData()) != 0)
        return QString();
    return version;
}
