#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

// Writes the settings file whole (platform/AtomicSaveDevice), here and now or
// off the caller's thread: one write at a time, in the order asked, and of
// several waiting only the newest, which holds everything the others did.
// A failure keeps the old file, is logged and told to the user
// (core/UnsavedDataNotice.h).
class SettingsWriter
{
public:
    struct Job
    {
        QString path;
        QByteArray sealed;
        // The readable copy a developer asked for; none when empty.
        QString plainPath;
        QByteArray plainText;
    };

    ~SettingsWriter() { finish(); }

    // Writes the job now, after the one under way; true when the file is
    // written.
    bool write(const Job& job);
    // Hands the job to a thread of the pool and returns at once.
    void writeLater(const Job& job);
    // Returns once nothing is waiting or being written.
    void finish();

private:
    static bool writeFiles(const Job& job);
    void run();

    QMutex m_mutex;
    QWaitCondition m_idle;
    bool m_running = false;
    bool m_hasPending = false;
    Job m_pending;
};
