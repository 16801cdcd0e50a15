#include "SystemUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/sysinfo.h>

namespace {

std::atomic<bool> requestedSettingsCorporate { false };

// Sums the "<field>: <n> kB" lines of a /proc file whose names start with
// `prefix`; false when the file cannot be read or has no such line.
bool sumProcKiB(const char* file, const char* prefix, long long& total)
{
    FILE* stream = std::fopen(file, "re");
    if (!stream)
        return false;
    const size_t prefixLength = std::strlen(prefix);
    char line[256];
    bool found = false;
    total = 0;
    while (std::fgets(line, sizeof line, stream)) {
        if (std::strncmp(line, prefix, prefixLength) != 0)
            continue;
        const char* colon = std::strchr(line, ':');
        long long kib = 0;
        if (colon && std::sscanf(colon + 1, "%lld", &kib) == 1) {
            total += kib;
            found = true;
        }
    }
    std::fclose(stream);
    return found;
}

} // namespace

bool deletePath(const QString& path, bool permanent)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        return false;
    const QDateTime local(localTime.date(), localTime.time(), Qt::LocalTime);
    return file.setFileTime(local, QFileDevice::FileModificationTime);
}

int processPrivateKiB()
{
    long long kib = 0;
    // Private pages of every mapping; older kernels lack the roll-up file,
    // where the anonymous resident memory is the nearest figure.
    if (!sumProcKiB("/proc/self/smaps_rollup", "Private_", kib)
        && !sumProcKiB("/proc/self/status", "RssAnon", kib))
        return 0;
    if (kib < 0 || kib > INT_MAX)
        return 0;
    return static_cast<int>(kib);
}

bool physicalMemoryMiB(int& mib)
{
    struct sysinfo info {};
    if (::sysinfo(&info) != 0)
        return false;
    const unsigned long long bytes =
        static_cast<unsigned long long>(info.totalram) * (info.mem_unit ? info.mem_unit : 1);
    const unsigned long long total = bytes / 1048576ULL;
    if (total > static_cast<unsigned long long>(INT_MAX))
        return false;
    mib = static_cast<int>(total);
    return true;
}

quint8 hotKeyVirtualKey(int index)
{
    if (index >= 26 && index <= 37)
        return static_cast<quint8>(0x70 + (index - 26));
    return static_cast<quint8>(('A' + index) & 0xFF);
}

quint8 hotKeyModifiers(int choice)
{
    switch (choice) {
    case 1:
        return 5;   // Shift + Alt
    case 2:
        return 3;   // Shift + Control
    default:
        return 6;   // Control + Alt
    }
}

void setHasRequestedSettingsCorporate(bool requested)
{
    requestedSettingsCorporate.store(requested);
}

bool hasRequestedSettingsCorporate()
{
    return requestedSettingsCorporate.load();
}
