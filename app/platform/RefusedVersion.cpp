#include "platform/RefusedVersion.h"

#include "OwnFileReader.h"
#include "platform/AtomicSaveDevice.h"

#include <QFile>
#include <QString>
#include <QStringList>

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
QString readSmall(const QByteArray& path, int maxBytes)
{
    std::string bytes;
    if (OwnFileReader::read(path.toStdString(), bytes, std::size_t(maxBytes), false) != OwnFileReader::Status::Read)
        return QString();
    return QString::fromLatin1(bytes.data(), int(bytes.size())).trimmed();
}

// A failure at any step keeps the old file, and a link at the name is
// replaced, never written through.
bool writeSmall(const QByteArray& path, const QStringList& lines, QString* why)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.left(RefusedVersion::kMaxLength).toLatin1() + '\n';
    return AtomicSaveDevice::save(QFile::decodeName(path), bytes, 0600, why);
}

} // namespace

QStringList RefusedVersion::read(const QString& installFolder)
{
    const QString text = readSmall(pathIn(installFolder, kVersionFile), kMaxKept * (kMaxLength + 1));
    QStringList versions;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString version = line.trimmed();
        if (!version.isEmpty() && version.size() <= kMaxLength)
            versions << version;
    }
    return versions.mid(qMax(0, versions.size() - kMaxKept));
}

bool RefusedVersion::isRefused(const QString& installFolder, const QString& version)
{
    return read(installFolder).contains(version);
}

bool RefusedVersion::remember(const QString& installFolder, const QString& version, QString* why)
{
    QStringList versions = read(installFolder);
    versions.removeAll(version);
    versions << version.left(kMaxLength);
    return writeSmall(pathIn(installFolder, kVersionFile), versions.mid(qMax(0, versions.size() - kMaxKept)), why);
}

bool RefusedVersion::leaveStartNotice(const QString& installFolder, const QString& version, QString* why)
{
    return writeSmall(pathIn(installFolder, kNoticeFile), QStringList(version), why);
}

QString RefusedVersion::takeStartNotice(const QString& installFolder)
{
    const QByteArray path = pathIn(installFolder, kNoticeFile);
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return QString();
    const QString version = readSmall(path, kMaxLength + 1);
    // Told once: a notice that cannot be removed is not shown again and
    // again.
    if (::unlink(path.constData()) != 0)
        return QString();
    return version;
}
