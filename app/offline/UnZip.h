#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class UnzipPrivate;

// Reads ZIP archives and extracts their entries below a folder: stored and
// deflated entries, data descriptors and the traditional PKWARE
// encryption; no ZIP64, no multi-disk archives. Every operation answers an
// error code; diagnostics go to the debug output. One thread at a time.
//
// Extraction refuses an archive with an entry name that is absolute or
// climbs out of the target folder before anything is written, and entries
// whose data overlap. Each file is written to a temporary name beside its
// target and renamed over it once complete, so that a reader of the old
// file keeps it and a failed entry leaves the old file in place. Before
// anything is written, the sizes the directory gives the entries to be
// extracted are added up (an entry never produces more than its size): a
// total past the bound set is refused (TooLarge), and so is one the target
// folder's file system has no room for (NotEnoughSpace).
class UnZip
{
    Q_DECLARE_TR_FUNCTIONS(UnZip)

public:
    enum ErrorCode {
        Ok = 0,
        ZlibInit = 1,
        ZlibError = 2,
        OpenFailed = 3,
        PartiallyCorrupted = 4,
        Corrupted = 5,
        WrongPassword = 6,
        NoOpenArchive = 7,
        FileNotFound = 8,
        ReadFailed = 9,
        WriteFailed = 10,
        SeekFailed = 11,
        CreateDirFailed = 12,
        InvalidDevice = 13,
        InvalidArchive = 14,
        HeaderConsistencyError = 15,
        Skip = 16,
        UnsafeEntryName = 17,
        TooManyEntries = 18,
        TooLarge = 19,
        NotEnoughSpace = 20
    };

    enum ExtractionOption {
        KeepFolders = 1,
        FlattenFolders = 2,
        CheckOnly = 4,
        NoTargetFolderCreation = 8
    };

    enum CompressionMethod { Stored = 0, Deflated = 1, UnknownCompression = 2 };

    struct EntryInfo
    {
        QString name;
        QString comment;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 crc = 0;
        QDateTime modified;
        CompressionMethod method = Stored;
        bool isFolder = false;
        bool encrypted = false;
    };

    UnZip();
    ~UnZip();
    UnZip(const UnZip&) = delete;
    UnZip& operator=(const UnZip&) = delete;

    // Used for encrypted entries; kept across archives.
    void usePassword(const QString& password);
    // Archives with more central directory entries than this are refused
    // (TooManyEntries) while the directory is read; 0, the default, sets no
    // bound. Kept across archives.
    void setMaxEntries(int count);
    // The most the extracted entries may add up to; 0, the default, sets no
    // bound. Kept across archives.
    void setMaxTotalBytes(qint64 bytes);
    // How the free space below a folder is found (bytes available to this
    // user; negative: unknown, no check). The default asks the file system.
    using FreeSpaceQuery = std::function<qint64(const QString& folder)>;
    void setFreeSpaceQuery(FreeSpaceQuery query);
    static qint64 freeSpaceOf(const QString& folder);

    // Closes any open archive, opens the file and reads its central
    // directory.
    int open(const QString& path);
    void close();

    // The entries in name order; empty when no archive is open.
    QList<EntryInfo> entries() const;
    // Central directory entries left out as unsupported.
    int skippedCount() const;
    QString archiveComment() const;

    // Extracts every entry, in name order, below `folder`. An entry that
    // cannot be decrypted is skipped (Skip); a corrupted entry or any other
    // failure stops the extraction. Returns the code of the last entry.
    int extractTo(const QString& folder, int options = KeepFolders);
    // The same for the named entries only; the others are not touched.
    int extractEntriesTo(const QString& folder, const QSet<QString>& names, int options = KeepFolders);

    static QString errorText(int code);

private:
    UnzipPrivate* d;
};
