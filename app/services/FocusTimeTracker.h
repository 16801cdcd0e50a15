#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// The periods in which the main window had the focus, kept across runs in
// "time_tracker.json" in the data folder. Recording the periods follows
// with the main window; this keeps and stores the list.
class FocusTimeTracker
{
public:
    using Period = QPair<QDateTime, QDateTime>;

    static FocusTimeTracker* instance();

    void setDataDir(const QString& folder);
    QString filePath() const;

    // Reads the file; a missing or unreadable file gives an empty list.
    void load();
    // Writes the list (to a temporary file renamed into place).
    void save();

    QList<Period> periods() const { return m_periods; }
    void addPeriod(const QDateTime& start, const QDateTime& end) { m_periods.append({start, end}); }

private:
    FocusTimeTracker() = default;

    QString m_dataDir;
    QList<Period> m_periods;
};
