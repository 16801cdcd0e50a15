/*
 * Declares the state and steps of a zip reader that works on one device at a time. Entries live in
 * a map keyed by name, and the parsing, checking and extracting steps share that map, the device
 * and the buffers. Steps report through int codes, and the check steps are const, so they can
 * reject an archive but not alter these members.
 */
#pragma once

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QFile;
class QIODevice;

// The reader's state behind UnZip: the open device, its central directory
// and the two transfer buffers (raw input, inflate output).
class UnzipPrivate : public QObject
{
    Q_OBJECT

public:
    struct EntryRecord
    {
        // Offsets and sizes are 32 bits wide, so a record cannot describe anything at or past 4
        // GiB.
        quint32 headerOffset = 0;
        quint32 dataOffset = 0;
        unsigned char flags[2] = { 0, 0 };
        quint16 method = 0;
        unsigned char dosTime[2] = { 0, 0 };
        unsigned char dosDate[2] = { 0, 0 };
        quint32 crc = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        QString comment;
        bool headerChecked = false;

        // The zip format stores the flag word low byte first, so bits 0 and 3 are both in
        // flags[0]; a value of 9 sets both.
        bool isEncrypted() const { return flags[0] & 1; }
        bool hasDataDescriptor() const { return flags[0] & 8; }
    };

    static const int kBufferSize = 256 * 1024;

    UnzipPrivate();
    ~UnzipPrivate() override;

    int openArchive(const QString& path);
    void closeArchive();
    // Extracts the entries in name order; only those `wanted` accepts when
    // it is given.
    int extractAll(const QString& folder, int options, const std::function<bool(const QString&)>& wanted = {});

    QString password;
    // QMap keeps its keys sorted and unique, so iterating gives name order and a name has one
    // record.
    QMap<QString, EntryRecord>* entries = nullptr;
    QIODevice* device = nullptr;
    QFile* ownFile = nullptr;
    std::unique_ptr<unsigned char[]> readBuffer;
    std::unique_ptr<unsigned char[]> inflateBuffer;
    const quint32* crcTable = nullptr;
    quint32 directoryOffset = 0;
    quint32 endRecordOffset = 0;
    quint16 entryCount = 0;
    quint16 skippedCount = 0;
    QString comment;
    int maxEntries = 0;  // 0: no bound
    qint64 maxTotalBytes = 0;  // 0: no bound
    std::function<qint64(const QString&)> freeSpace;

public slots:
    void deviceDestroyed(QObject* device);

private:
    int seekEndOfCentralDir();
    int parseCentralDirectoryRecord();
    int parseLocalHeaderRecord(const QString& name, EntryRecord& entry);
    int checkEntryNames() const;
    int checkEntryRanges() const;
    int checkTotalSize(const QString& folder, int options, const std::function<bool(const QString&)>& wanted) const;
    int extractFile(const QString& name, EntryRecord& entry, const QString& folder, int options);
    int extractData(const QString& name, EntryRecord& entry, QIODevice* out);
    int readExactly(unsigned char* buffer, qint64 length);
    void reset();
};
