#pragma once

#include <QString>

// An exclusive lock on the data folder itself (flock on the folder), held
// for the process's life: one process per data folder, whatever happens to
// files in the runtime folder. The kernel drops it when the process ends or
// replaces its image, so a killed or crashed process leaves nothing stale,
// and processes started from this one do not inherit it.
//
// Whether an instance runs is asked of the lock itself (isHeld): a shared
// request on a fresh descriptor of the folder, let go at once. That holds
// on any local file system and across process namespaces, where the
// kernel's list of locks does not. A start that takes the lock meanwhile
// finds it held for that moment only, and tries again while no exclusive
// holder is there.
class DataFolderLock
{
public:
    explicit DataFolderLock(const QString& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Takes the lock without waiting for another instance; true when this
    // process holds it.
    bool tryLock();
    bool isHeld() const { return m_held; }
    // True when the lock cannot be had at all (no folder, a file system
    // without locks), as opposed to held by another process.
    bool isUnavailable() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }

    // Whether some process holds the exclusive lock of `folder`.
    static bool isHeld(const QString& folder);
    // Whether the process `pid` (a child of this one, or any process of
    // this user) holds it, read from its open descriptors.
    static bool isHeldBy(const QString& folder, qint64 pid);

private:
    QString m_folder;
    int m_fd = -1;
    bool m_held = false;
    QString m_error;
};
