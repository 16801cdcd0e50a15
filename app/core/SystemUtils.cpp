#include "core/SystemUtils.h"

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

// Sums the "<field>: <n> kB" lines of /proc/self/status named in `fields`;
// false when the file cannot be read or has none of them.
bool sumStatusKiB(const char* const* fields, long long& total)
{
    FILE* stream = std::fopen("/proc/self/status", "re");
    if (!stream)
        return false;
    char line[256];
    bool found = false;
    total = 0;
    while (std::fgets(line, sizeof line, stream)) {
        for (const char* const* field = fields; *field; ++field) {
            const size_t length = std::strlen(*field);
            long long kib = 0;
            if (std::strncmp(line, *field, length) == 0 && line[length] == ':'
                && std::sscanf(line + length + 1, "%lld", &kib) == 1) {
                total += kib;
                found = true;
            }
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
    // Anonymous memory, resident or swapped out: the pages that belong to
    // this process alone. The status file is cheap enough to read on every
    // log line, unlike smaps_rollup, which walks every mapping.
    static const char* const fields[] = { "RssAnon", "VmSwap", nullptr };
    long long kib = 0;
    if (!sumStatusKiB(fields, kib))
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
