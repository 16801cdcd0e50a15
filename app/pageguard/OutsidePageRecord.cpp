/*
 * Keeps a map from web origin to the moment its hold began, with a small text file as its copy, so
 * that a hold outlives the process. At the start the saved lines fill the map and the verdict file
 * is merged over them; later calls change the map and save it at once. Text enters the map only if
 * it equals its own normal form, whether a file or a caller brings it. Expiry is judged against
 * the time the caller passes, so an outdated entry may stay in the map without counting as held.
 */
#include "pageguard/OutsidePageRecord.h"

#include "OwnFileReader.h"
#include "log/AppLog.h"
#include "platform/AtomicSaveDevice.h"
#include "platform/OutsidePageVerdict.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {

const char kFileName[] = "outside_pages";
constexpr int kMaxSourceChars = 200;

bool isSource(const QString& text)
{
    return !text.isEmpty() && text.size() <= kMaxSourceChars && OutsidePageRecord::sourceOf(QUrl(text)) == text;
}

// A missing file gives an empty string without a word, since save removes the record when nothing
// is held. Other failures are logged and give an empty string too, so callers see no entries
// rather than an error.
QString readCapped(const QString& path, const char* what)
{
    std::string bytes;
    std::string why;
    const OwnFileReader::Status status = OwnFileReader::read(QFile::encodeName(path).toStdString(), bytes,
                                                             std::size_t(OutsidePageRecord::kMaxBytes), false, &why);
    if (status == OwnFileReader::Status::Read)
        return QString::fromUtf8(bytes.data(), int(bytes.size()));
    if (status != OwnFileReader::Status::Missing)
        AppLog::instance()->system()->warn("The %1 is not read: %2", QLatin1String(what),
                                           path + QLatin1String(": ") + QString::fromStdString(why));
    return QString();
}

} // namespace

OutsidePageRecord::OutsidePageRecord(const QString& folder)
    : m_path(folder + QLatin1Char('/') + QLatin1String(kFileName))
{
}

QString OutsidePageRecord::sourceOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return QString();
    QString source = scheme + QLatin1String("://") + url.host(QUrl::FullyEncoded).toLower();
    const int port = url.port();
    if (port >= 0 && port != (scheme == QLatin1String("https") ? 443 : 80))
        source += QLatin1Char(':') + QString::number(port);
    return source;
}

void OutsidePageRecord::start(const QDateTime& now)
{
    m_held.clear();
    // Rewritten when a verdict is taken in or a held source has run out
    // (or a line is not of this record).
    bool rewrite = false;
    readHeld(now, rewrite);
    // readVerdict stands on the left so that it runs even when `rewrite` is already set. It comes
    // after readHeld because its entries replace older ones of the same source.
    if (!readVerdict(now).isEmpty() || rewrite)
        save();
    if (!OutsidePageVerdict::open(verdictPath()))
        AppLog::instance()->system()->warn("No verdict on pages from outside can be kept in %1", verdictPath());
}

void OutsidePageRecord::readHeld(const QDateTime& now, bool& rewrite)
{
    for (const QString& line : readCapped(m_path, "record of pages from outside").split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Of two lines for one source the first counts. A repeated line, or one past the cap,
        // falls to the last branch and is dropped by the rewrite.
        if (fields.size() == 3 && fields[0] == QLatin1String("held") && isSource(fields[1])
            && !m_held.contains(fields[1]) && m_held.size() < kMaxSources) {
            bool ok = false;
            const qint64 since = fields[2].toLongLong(&ok);
            QDateTime from = QDateTime::fromSecsSinceEpoch(since, Qt::UTC);
            if (ok && from > now) {
                // The clock was set back: the hold runs from now.
                AppLog::instance()->system()->warn(
                    "The page from outside %1 was held from %2, after the present: it is held from now",
                    fields[1], from.toString(Qt::ISODate));
                from = now;
                rewrite = true;
            }
            // A hold begun 86399 seconds ago is kept, one begun 86400 seconds ago is not. A time
            // that is no number is dropped as well.
            if (ok && from.secsTo(now) < kHoldSecs)
                m_held.insert(fields[1], from);
            else
                rewrite = true;
        } else if (!line.isEmpty()) {
            rewrite = true;
        }
    }
}

QStringList OutsidePageRecord::readVerdict(const QDateTime& now)
{
    const QStringList lines = readCapped(verdictPath(), "verdict on pages from outside").split(QLatin1Char('\n'));
    const QStringList header = lines.value(0).split(QLatin1Char(' '));
    bool ok = false;
    const qint64 when = header.value(1).toLongLong(&ok);
    const QString kind = header.value(0);
    // The first line must be "crash" or "froze" and a number of seconds, with one space between.
    // Otherwise no source is taken and the file is left as it is.
    if (header.size() != 2 || !ok || (kind != QLatin1String("crash") && kind != QLatin1String("froze")))
        return {};
    QDateTime from = QDateTime::fromSecsSinceEpoch(when, Qt::UTC);
    if (from > now) {
        // The clock was set back: the hold runs from now.
        AppLog::instance()->system()->warn(
            "The verdict on pages from outside was given at %1, after the present: its sources are held from now",
            from.toString(Qt::ISODate));
        from = now;
    }
    QStringList taken;
    for (int i = 1; i < lines.size(); ++i) {
        const QString& source = lines[i];
        if (!isSource(source))
            continue;
        // Replaces an earlier start for the same source, so its day runs from the verdict; hold,
        // in contrast, leaves a running hold alone.
        m_held.insert(source, from);
        taken << source;
        const QString until = from.addSecs(kHoldSecs).toString(Qt::ISODate);
        if (kind == QLatin1String("crash"))
            AppLog::instance()->system()->warn("The program ended in a crash while the page from outside %1 was at "
                                               "work: it is not loaded before %2 unless asked for",
                                               source, until);
        else
            AppLog::instance()->system()->warn(
                "The page from outside %1 held the window: it is not loaded before %2 unless asked for", source,
                until);
    }
    // The oldest give way; of this verdict, its last lines (the verdict
    // names the addresses the program handed out first).
    keepToCap(from, taken);
    // Emptied so that the same verdict is not taken in twice, and so that finish finds it empty
    // and removes it.
    QFile::resize(verdictPath(), 0);
    return taken;
}

void OutsidePageRecord::keepToCap(const QDateTime& from, QStringList latest)
{
    // With 62 older entries and 4 new ones the two oldest go; with 70 new ones alone, the last 6
    // of `latest` go. A name listed twice removes nothing the second time, but the loop still
    // ends, as each pass shortens the map or the list.
    while (m_held.size() > kMaxSources) {
        auto oldest = std::min_element(m_held.begin(), m_held.end());
        if (oldest.value() == from && !latest.isEmpty())
            m_held.remove(latest.takeLast());
        else
            m_held.erase(oldest);
    }
}

void OutsidePageRecord::hold(const QStringList& sources, const QDateTime& now)
{
    QStringList taken;
    for (const QString& source : sources) {
        // A source still held keeps its first start, so repeated stops do not lengthen its day;
        // one that has run out begins a new day.
        if (!isSource(source) || held(source, now))
            continue;
        m_held.insert(source, now);
        taken << source;
        AppLog::instance()->system()->warn(
            "The page from outside %1 was stopped for its budget: it is not loaded before %2 unless asked for",
            source, now.addSecs(kHoldSecs).toString(Qt::ISODate));
    }
    if (taken.isEmpty())
        return;
    keepToCap(now, taken);
    save();
}

QStringList OutsidePageRecord::takeVerdict(const QDateTime& now)
{
    const QStringList taken = readVerdict(now);
    if (!taken.isEmpty())
        save();
    return taken;
}

bool OutsidePageRecord::held(const QString& source, const QDateTime& now) const
{
    const auto it = m_held.find(source);
    // The hold ends at exactly kHoldSecs. A start later than `now` gives a negative span and
    // counts as held.
    return it != m_held.end() && it.value().secsTo(now) < kHoldSecs;
}

void OutsidePageRecord::release(const QString& source)
{
    if (m_held.remove(source) > 0) {
        AppLog::instance()->system()->info("The page from outside %1 is asked for again", source);
        save();
    }
}

void OutsidePageRecord::finish()
{
    OutsidePageVerdict::close();
    // A verdict of this run not yet taken in stays for the next start.
    if (QFileInfo(verdictPath()).size() == 0)
        QFile::remove(verdictPath());
}

void OutsidePageRecord::save()
{
    // No holds means no file, which the next start reads as an empty record.
    if (m_held.isEmpty()) {
        QFile::remove(m_path);
        return;
    }
    QByteArray text;
    for (auto it = m_held.constBegin(); it != m_held.constEnd(); ++it)
        text += "held " + it.key().toUtf8() + ' ' + QByteArray::number(it.value().toSecsSinceEpoch()) + '\n';
    QString error;
    // A failed save is only logged: the holds still apply in this run, but the next start will not
    // know of the change.
    if (!AtomicSaveDevice::save(m_path, text, 0600, &error))
        AppLog::instance()->system()->warn("The record of pages from outside was not kept: %1", error);
}
