/*
 * Gathers small file helpers built on Qt, a memory query through the Linux sysinfo call, and one
 * process-wide flag that is atomic so threads can set and read it without a lock.
 */
#include "core/SystemUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <climits>
#include <sys/sysinfo.h>

namespace {

std::atomic<bool> requestedSettingsCorporate { false };

} // namespace

bool deletePath(const QString& path, bool permanent)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, hence the second test.
    if (!info.exists() && !info.isSymLink())
        return false;
    if (!permanent)
        return QFile::moveToTrash(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool programFilesFolder(QString& path)
{
    path = QStringLiteral("/opt");
    return true;
}

bool fileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool setFileModificationTime(const QString& path, const QDateTime& localTime)
{
    if (path.isEmpty())
        return true;
    if (!localTime.isValid())
        return false;
    QFile file(path);
    // Append avoids truncating the contents, and ExistingOnly keeps a missing file from being
    // created.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        return false;
    // Date and clock time are reused without conversion: 12:00 marked UTC becomes 12:00 local.
    const QDateTime local(localTime.date(), localTime.time(), Qt::LocalTime);
    return file.setFileTime(local, QFileDevice::FileModificationTime);
}

bool physicalMemoryMiB(int& mib)
{
    struct sysinfo info {};
    if (::sysinfo(&info) != 0)
        return false;
    // totalram counts units of mem_unit bytes: 4194304 units of 4096 bytes give 16384 MiB. A zero
    // unit counts as one byte.
    const unsigned long long bytes =
        static_cast<unsigned long long>(info.totalram) * (info.mem_unit ? info.mem_unit : 1);
    const unsigned long long total = bytes / 1048576ULL;
    if (total > static_cast<unsigned long long>(INT_MAX))
        return false;
    mib = static_cast<int>(total);
    return true;
}

void setHasRequestedSettingsCorporate(bool requested)
{
    requestedSettingsCorporate.store(requested);
}

bool hasRequestedSettingsCorporate()
{
    return requestedSettingsCorporate.load();
}
