/*
 * Two lists share one mutex: takeUntold() empties only the pending one, so a told folder is not
 * queued again before reset().
 */
#include "core/UnsavedDataNotice.h"

#include <QMutexLocker>

UnsavedDataNotice* UnsavedDataNotice::instance()
{
    static UnsavedDataNotice* notice = new UnsavedDataNotice;
    return notice;
}

void UnsavedDataNotice::report(const QString& folder)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_reported.contains(folder))
            return;
        m_reported.append(folder);
        m_untold.append(folder);
    }
    // Sent after unlocking, so a directly connected slot can call takeUntold() without deadlock.
    emit reported();
}

QStringList UnsavedDataNotice::takeUntold()
{
    QMutexLocker lock(&m_mutex);
    QStringList untold;
    untold.swap(m_untold);
    return untold;
}

void UnsavedDataNotice::reset()
{
    QMutexLocker lock(&m_mutex);
    m_reported.clear();
    m_untold.clear();
}
