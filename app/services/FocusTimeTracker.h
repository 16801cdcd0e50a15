#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>

// How long the main window is the active window. Each stretch between
// activation and deactivation is one period; the periods are kept across
// runs in "time_tracker.json" and the total of the last 24 hours is
// reported to analytics as a bucket.
class FocusTimeTracker
{
public:
    struct Period {
        QDateTime start;
        int seconds = 0;
    };

    static FocusTimeTracker* instance();
    FocusTimeTracker();

    void start();
    void stop();
    // The focus seconds of the last day; forgets periods that ended before it.
    int focusSecondsLast24h();
    // Queues "Global.FocusTime" with the bucket of the last day.
    void reportFocusTime();
    static QString bucket(int minutes);

    // The ended periods (null for none); false when the file could not be
    // saved (the old one is kept). The program ends the period under way
    // with stop() before it saves at exit.
    bool save();
    void load();

    void setDataDir(const QString& folder);
    QString filePath() const;

    bool isActive() const { return m_active; }
    QList<Period> periods() const { return m_periods; }
    void addPeriod(const QDateTime& start, int seconds) { m_periods.append({ start, seconds }); }

private:
    bool m_active = false;
    QString m_dataDir;
    QDateTime m_periodStart;
    QElapsedTimer m_periodTimer;
    QList<Period> m_periods;
};
