/*
 * Saves settings jobs on the calling thread or through one task of the global pool. writeLater()
 * puts its job in the single m_pending slot, run() empties that slot until nothing waits, and both
 * routes end in writeFiles(). m_mutex guards the slot and its flags.
 */
#include "core/SettingsWriter.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QThreadPool>

#include "core/UnsavedDataNotice.h"
#include "log/AppLog.h"
#include "platform/AtomicSaveDevice.h"

bool SettingsWriter::write(const Job& job)
{
    {
        // A waiting job is older than this one: it need not be written.
        QMutexLocker lock(&m_mutex);
        m_hasPending = false;
        while (m_running)
            m_idle.wait(&m_mutex);
    }
    return writeFiles(job);
}

void SettingsWriter::writeLater(const Job& job)
{
    QMutexLocker lock(&m_mutex);
    m_pending = job;
    m_hasPending = true;
    // The running task looks at the slot again after its write: with A being written, B and then C
    // handed over, C alone follows.
    if (m_running)
        return;
    m_running = true;
    QThreadPool::globalInstance()->start([this] { run(); });
}

void SettingsWriter::finish()
{
    QMutexLocker lock(&m_mutex);
    while (m_running)
        m_idle.wait(&m_mutex);
}

void SettingsWriter::run()
{
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&m_mutex);
            // Emptiness is tested and m_running cleared under one lock, so writeLater() cannot
            // leave a job with a task about to end.
            if (!m_hasPending) {
                m_running = false;
                m_idle.wakeAll();
                return;
            }
            job = m_pending;
            m_hasPending = false;
        }
        writeFiles(job);
    }
}

bool SettingsWriter::writeFiles(const Job& job)
{
    AppLogger* log = AppLog::instance()->system();
    // The file holds the user's credentials: user-only.
    QString error;
    if (!AtomicSaveDevice::save(job.path, job.sealed, 0600, &error)) {
        log->warn(QStringLiteral("Unable to write settings file: %1").arg(error));
        UnsavedDataNotice::instance()->report(QFileInfo(job.path).absolutePath());
        return false;
    }
    // A failed plain copy is logged but does not change the result.
    if (!job.plainPath.isEmpty() && !AtomicSaveDevice::save(job.plainPath, job.plainText, 0600, &error))
        log->warn(QStringLiteral("Unable to write the plain settings copy: %1").arg(error));
    return true;
}
