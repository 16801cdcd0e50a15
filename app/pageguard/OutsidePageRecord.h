#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

class QUrl;

// Which sources of pages from outside (an origin, "https://host[:port]",
// whatever view loaded it: the advert, a look-up, the welcome page) are held
// back, kept in "outside_pages" in the data folder ("held <origin>
// <seconds since 1970>" a line). A page stopped for a budget holds its
// sources at once (hold); otherwise only a verdict holds a source: the crash
// handler or the window watch names the sources at work in
// "outside_pages.verdict" (OutsidePageVerdict); the next start, or the
// window's thread once it answers again, takes them in and holds them for
// a day, unless the user asks for one again (release). A run that is
// killed or loses its power leaves no verdict and holds nothing. The file
// is written only when what it holds changes, with the program's save
// routine, and is kept to kMaxSources lines.
class OutsidePageRecord
{
public:
    static constexpr qint64 kHoldSecs = 24 * 60 * 60;
    static constexpr int kMaxSources = 64;
    static constexpr int kMaxBytes = 16384;

    explicit OutsidePageRecord(const QString& folder);

    // The source of a page at `url`: its origin; empty when not from the web.
    static QString sourceOf(const QUrl& url);

    // Reads the record and takes in a verdict of the last run (each source
    // held is logged), then opens the verdict file for this run.
    void start(const QDateTime& now = QDateTime::currentDateTimeUtc());
    // Takes in a verdict written during this run (the window watch's);
    // answers the sources it held.
    QStringList takeVerdict(const QDateTime& now = QDateTime::currentDateTimeUtc());
    // Holds `sources` from now, as a verdict does: their page was stopped
    // for a budget (the first ones are kept past the cap).
    void hold(const QStringList& sources, const QDateTime& now = QDateTime::currentDateTimeUtc());
    // True while `source` is held.
    bool held(const QString& source, const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    // The user asked for `source` again: it is no longer held.
    void release(const QString& source);
    // The program ends normally: the verdict file goes.
    void finish();

    QString path() const { return m_path; }
    QString verdictPath() const { return m_path + QLatin1String(".verdict"); }

private:
    void readHeld(const QDateTime& now, bool& rewrite);
    QStringList readVerdict(const QDateTime& now);
    // Keeps to kMaxSources: the oldest give way; of those held at `from`,
    // the last of `latest`.
    void keepToCap(const QDateTime& from, QStringList latest);
    void save();

    QString m_path;
    QMap<QString, QDateTime> m_held;
};
