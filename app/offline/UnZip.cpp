/*
 * Forwards the public calls to UnzipPrivate, which holds the open archive, the limits and the
 * password, and turns its records into values for callers. open() fills the entry map that listing
 * and extraction work from. setMaxEntries has to come before open(), as that bound applies while
 * the directory is read; the password, the total size limit and the free-space query are used only
 * at extraction.
 */
#include "offline/UnZip.h"

#include "offline/UnzipPrivate.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

QDateTime dosDateTime(const unsigned char date[2], const unsigned char time[2])
{
    // Both fields are little-endian. Date bytes 21 58 give 0x5821: 44 years after 1980, month 1,
    // day 1, so 2024-01-01. Time bytes B5 6C give 0x6CB5, which is 13:37:42; seconds are stored
    // halved, so odd ones cannot occur. A month or day of zero yields an invalid QDateTime.
    const int dosDate = date[0] | (date[1] << 8);
    const int dosTime = time[0] | (time[1] << 8);
    return QDateTime(QDate(1980 + ((dosDate >> 9) & 0x7F), (dosDate >> 5) & 0x0F, dosDate & 0x1F),
                     QTime((dosTime >> 11) & 0x1F, (dosTime >> 5) & 0x3F, 2 * (dosTime & 0x1F)), Qt::LocalTime);
}

} // namespace

UnZip::UnZip()
    : d(new UnzipPrivate)
{
}

UnZip::~UnZip()
{
    close();
    delete d;
}

void UnZip::usePassword(const QString& password)
{
    d->password = password;
}

void UnZip::setMaxEntries(int count)
{
    d->maxEntries = count;
}

void UnZip::setMaxTotalBytes(qint64 bytes)
{
    d->maxTotalBytes = bytes;
}

void UnZip::setFreeSpaceQuery(FreeSpaceQuery query)
{
    // An empty function brings back the default query.
    d->freeSpace = query ? std::move(query) : FreeSpaceQuery(&UnZip::freeSpaceOf);
}

qint64 UnZip::freeSpaceOf(const QString& folder)
{
    // The folder may not exist yet: its nearest existing parent tells.
    QString existing = QDir(folder).absolutePath();
    // For /data/new/app with only /data present, the loop steps up twice. The root is its own
    // parent, which ends the walk with -1, and checkTotalSize then makes no space check.
    while (!QFileInfo(existing).isDir()) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            return -1;
        existing = parent;
    }
    const QStorageInfo storage(existing);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

int UnZip::open(const QString& path)
{
    return d->openArchive(path);
}

void UnZip::close()
{
    d->closeArchive();
}

QList<UnZip::EntryInfo> UnZip::entries() const
{
    QList<EntryInfo> list;
    // The map is created with the first accepted record, so an open archive can be without one.
    if (!d->entries)
        return list;
    for (auto it = d->entries->cbegin(); it != d->entries->cend(); ++it) {
        const UnzipPrivate::EntryRecord& record = it.value();
        EntryInfo info;
        info.name = it.key();
        info.comment = record.comment;
        info.compressedSize = record.compressedSize;
        info.size = record.size;
        info.crc = record.crc;
        info.modified = dosDateTime(record.dosDate, record.dosTime);
        // The directory reader drops methods other than 0 and 8, so the records here are stored or
        // deflated.
        info.method = record.method == 0 ? Stored : record.method == 8 ? Deflated : UnknownCompression;
        info.isFolder = info.name.endsWith(QLatin1Char('/'));
        info.encrypted = record.isEncrypted();
        list.append(info);
    }
    return list;
}

int UnZip::skippedCount() const
{
    return d->skippedCount;
}

QString UnZip::archiveComment() const
{
    return d->comment;
}

int UnZip::extractTo(const QString& folder, int options)
{
    return d->extractAll(folder, options);
}

int UnZip::extractEntriesTo(const QString& folder, const QSet<QString>& names, int options)
{
    // Names the archive lacks are passed over without an error; when none matches and the checks
    // pass, the result is Ok. Capturing names by reference is enough because extractAll is done
    // with the function when it returns.
    return d->extractAll(folder, options, [&names](const QString& name) { return names.contains(name); });
}

QString UnZip::errorText(int code)
{
    switch (code) {
    case Ok: return tr("ZIP operation completed successfully.");
    case ZlibInit: return tr("Failed to initialize or load zlib library.");
    case ZlibError: return tr("zlib library error.");
    case OpenFailed: return tr("Unable to create or open file.");
    case PartiallyCorrupted: return tr("Partially corrupted archive. Some files might be extracted.");
    case Corrupted: return tr("Corrupted archive.");
    case WrongPassword: return tr("Wrong password.");
    case NoOpenArchive: return tr("No archive has been created yet.");
    case FileNotFound: return tr("File or directory does not exist.");
    case ReadFailed: return tr("File read error.");
    case WriteFailed: return tr("File write error.");
    case SeekFailed: return tr("File seek error.");
    case CreateDirFailed: return tr("Unable to create a directory.");
    case InvalidDevice: return tr("Invalid device.");
    case InvalidArchive: return tr("Invalid or incompatible zip archive.");
    case HeaderConsistencyError: return tr("Inconsistent headers. Archive might be corrupted.");
    case UnsafeEntryName: return tr("An entry name leaves the target folder.");
    case TooManyEntries: return tr("The archive holds more entries than allowed.");
    case TooLarge: return tr("The archive unpacks to more than allowed.");
    case NotEnoughSpace: return tr("Not enough free disk space to unpack the archive.");
    default: return tr("Unknown error.");
    }
}
