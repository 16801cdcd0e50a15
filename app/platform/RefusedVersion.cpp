#include "platform/RefusedVersion.h"

#include "OwnFileReader.h"
#include "platform/AtomicSaveDevice.h"

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kVersionFile[] = "refused_version";
const char kNoticeFile[] = "start_failed_notice";

QByteArray pathIn(const QString& folder, const char* name)
{
    return QFile::encodeName(folder) + '/' + name;
}

// A small file read only when it is a plain file; never through a link.
QString readSmall(const QByteArray& path)
{
    std::string bytes;
    if (OwnFileReader::read(path.toStdString(), bytes, RefusedVersion::kMaxLength + 1, false) != OwnFileReader::Status::Read)
        return QString();
    return QString::fromLatin1(bytes.data(), int(bytes.size())).trimmed();
}

// A failure at any step keeps the old file, and a link at the name is
// replaced, never written through.
bool writeSmall(const QByteArray& path, const QString& text, QString* why)
{
    const QByteArray bytes = text.left(RefusedVersion::kMaxLength).toLatin1() + '\n';
    return AtomicSaveDevice::save(QFile::decodeName(path), bytes, 0600, why);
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
