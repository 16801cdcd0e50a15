#pragma once

#include <QString>

// An exclusive lock on the data folder itself (flock on the folder), held
// for the process's life: one process per data folder, whatever happens to
// files in the runtime folder. The kernel drops it when the process ends or
// replaces its image, so a killed or crashed process leaves nothing stale,
// and processes started from this one do not inherit it.
class DataFolderLock
{
public:
    explicit DataFolderLock(const QString& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Tries once without waiting; true when this process holds the lock.
    bool tryLock();
    bool isHeld() const { return m_held; }
    // True when the lock cannot be had at all (no folder, a file system
    // without locks), as opposed to held by another process.
    bool isUnavailable() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }

private:
    QString m_folder;
    int m_fd = -1;
    bool m_held = false;
    QString m_error;
};
