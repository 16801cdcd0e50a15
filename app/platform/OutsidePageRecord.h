#pragma once

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>

// Which pages from outside (the advert, the look-ups) were loaded, kept in
// "outside_pages" in the data folder, so that a page that makes the web
// engine end the process does not do it at every start. The file names
// each source loaded in this run ("loaded advert"); a normal end drops those
// lines. A start that finds them takes it that the last run ended while
// those pages were loaded (a crash among the likely causes) and holds the
// sources back for a day ("held advert <seconds since 1970>"), unless the
// user asks for one again (release). The file is written only when what it
// holds changes, with the program's save routine.
class OutsidePageRecord
{
public:
    static constexpr qint64 kHoldSecs = 24 * 60 * 60;

    explicit OutsidePageRecord(const QString& folder);

    // Reads the record; sources loaded when the last run ended are held
    // from `now` on, and each is logged.
    void start(const QDateTime& now = QDateTime::currentDateTimeUtc());
    // True while `source` is held; the log names when it is loaded again.
    bool held(const QString& source, const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    // The user asked for `source` again: it is no longer held.
    void release(const QString& source);
    // A page of `source` is loaded in this run.
    void loaded(const QString& source);
    // The program ends normally: none of this run's pages is to blame.
    void finish();

    QString path() const { return m_path; }

private:
    void save();

    QString m_path;
    QSet<QString> m_loaded;
    QMap<QString, QDateTime> m_held;
};
