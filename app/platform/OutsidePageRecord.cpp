/*
 * Keeps two sets, the sources loaded in this run and those held back, and mirrors both in a small
 * text file. start turns the loaded lines it finds into held entries; loaded and release change
 * the sets and save at once, so the file is right even if the process dies next. finish clears the
 * loaded set, which leaves only held lines for the next start.
 */
#include "platform/OutsidePageRecord.h"

#include "OwnFileReader.h"
#include "log/AppLog.h"
#include "platform/AtomicSaveDevice.h"

#include <QFile>
#include <QStringList>

namespace {

const char kFileName[] = "outside_pages";
// A few lines; anything longer was not written by this class.
constexpr std::size_t kMaxBytes = 4096;

// Names are written between blanks and line ends, so the allowed characters must contain neither,
// or start could not split the line again.
bool isSourceName(const QString& name)
{
    if (name.isEmpty() || name.size() > 32)
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

} // namespace

OutsidePageRecord::OutsidePageRecord(const QString& folder)
    : m_path(folder + QLatin1Char('/') + QLatin1String(kFileName))
{
}

void OutsidePageRecord::start(const QDateTime& now)
{
    m_loaded.clear();
    m_held.clear();
    std::string bytes;
    if (OwnFileReader::read(QFile::encodeName(m_path).toStdString(), bytes, kMaxBytes, false)
        != OwnFileReader::Status::Read)
        return;
    // Rewritten when the last run's marks become held ones or a held one
    // has run out (or a line is not of this record).
    bool rewrite = false;
    for (const QString& line : QString::fromUtf8(bytes.data(), int(bytes.size())).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() == 2 && fields[0] == QLatin1String("loaded") && isSourceName(fields[1])) {
            // Replaces an older hold of the same source, so the day starts anew.
            m_held.insert(fields[1], now);
            rewrite = true;
            AppLog::instance()->system()->warn(
                "The last run ended while the %1 page from outside was loaded: it is not loaded before %2 "
                "unless asked for",
                fields[1], now.addSecs(kHoldSecs).toString(Qt::ISODate));
        } else if (fields.size() == 3 && fields[0] == QLatin1String("held") && isSourceName(fields[1])
                   && !m_held.contains(fields[1])) {
            bool ok = false;
            const qint64 since = fields[2].toLongLong(&ok);
            const QDateTime from = QDateTime::fromSecsSinceEpoch(since, Qt::UTC);
            // A hold from second 1000 still counts at 87399 and has run out at 87400. One dated in
            // the future, as after the clock was set back, is dropped, since it could last longer
            // than a day.
            if (ok && from <= now && from.secsTo(now) < kHoldSecs)
                m_held.insert(fields[1], from);
            else
                rewrite = true;
        } else if (!line.isEmpty()) {
            rewrite = true;
        }
    }
    if (rewrite)
        save();
}

bool OutsidePageRecord::held(const QString& source, const QDateTime& now) const
{
    const auto it = m_held.find(source);
    // Checked against the time on each call, so a hold also runs out during a run, while its line
    // stays in the file until a later save or start.
    return it != m_held.end() && it.value().secsTo(now) < kHoldSecs;
}

void OutsidePageRecord::release(const QString& source)
{
    if (m_held.remove(source) > 0) {
        AppLog::instance()->system()->info("The %1 page from outside is asked for again", source);
        save();
    }
}

void OutsidePageRecord::loaded(const QString& source)
{
    // Repeated loads of one source cost no further write.
    if (m_loaded.contains(source))
        return;
    m_loaded.insert(source);
    save();
}

void OutsidePageRecord::finish()
{
    if (m_loaded.isEmpty())
        return;
    m_loaded.clear();
    save();
}

void OutsidePageRecord::save()
{
    // With nothing to record there is no file, which start treats like an empty record.
    if (m_loaded.isEmpty() && m_held.isEmpty()) {
        QFile::remove(m_path);
        return;
    }
    QByteArray text;
    for (auto it = m_held.constBegin(); it != m_held.constEnd(); ++it)
        text += "held " + it.key().toUtf8() + ' ' + QByteArray::number(it.value().toSecsSinceEpoch()) + '\n';
    // A set has no fixed order; sorting makes the same content give the same file.
    QStringList loaded(m_loaded.begin(), m_loaded.end());
    loaded.sort();
    for (const QString& source : loaded)
        text += "loaded " + source.toUtf8() + '\n';
    QString error;
    if (!AtomicSaveDevice::save(m_path, text, 0600, &error))
        AppLog::instance()->system()->warn("The record of pages from outside was not kept: %1", error);
}
