#pragma once

#include <QMutex>
#include <QObject>
#include <QStringList>

// Keeps what the user must be told when their settings or account cannot be
// kept: the folder where a save failed. Each folder is told once per run;
// the main window shows the message (the saves themselves only log).
class UnsavedDataNotice : public QObject
{
    Q_OBJECT

public:
    static UnsavedDataNotice* instance();

    // A save of the user's settings in `folder` failed. Any thread.
    void report(const QString& folder);
    // The folders reported and not told yet, oldest first; taking them
    // marks them told for the rest of the run.
    QStringList takeUntold();
    // Forgets every folder (tests).
    void reset();

signals:
    // A folder was reported for the first time in this run.
    void reported();

private:
    QMutex m_mutex;
    QStringList m_reported;
    QStringList m_untold;
};
