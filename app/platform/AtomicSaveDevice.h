#pragma once

#include <QIODevice>
#include <memory>

#include "AtomicSave.h"

class QByteArray;
class QString;

// The program's file saves for Qt callers: a write-only device over
// AtomicSave (common/AtomicSave.h), which replaces the file whole at
// commit() or leaves the old one as it was. Use it instead of QSaveFile,
// which takes a failed flush for a save (Qt 5.15) and writes through a
// symbolic link.
class AtomicSaveDevice : public QIODevice
{
public:
    // `mode`: the new file's mode, or AtomicSave::kDefaultMode (that of the
    // file replaced, or 0666 less the umask).
    explicit AtomicSaveDevice(const QString& path, int mode = AtomicSave::kDefaultMode);
    ~AtomicSaveDevice() override;

    // Only WriteOnly is accepted.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    // True only when the new file is in place.
    bool commit();
    void cancelWriting();
    AtomicSave::Step failedStep() const;

    // Saves `bytes` at `path`; on failure `error` (when given) says which
    // step failed and why.
    static bool save(const QString& path, const QByteArray& bytes, int mode = AtomicSave::kDefaultMode,
                     QString* error = nullptr);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void takeError();

    std::unique_ptr<AtomicSave> m_save;
};
