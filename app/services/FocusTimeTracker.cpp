/*
 * Measures stretches of activity and sums them up for a daily report. start() and stop() bracket a
 * period, and stop() appends it to m_periods, the list that the total, save() and load() all work
 * on. A period still under way is in neither the total nor the file until stop() is called. The
 * folder must be set before load() or save(), as both build their path from it.
 */
#include "services/FocusTimeTracker.h"

#include "core/JsonFile.h"
#include "log/AppLog.h"
#include "services/Analytics.h"

#include <QDir>

#include <json/json.h>

namespace {

// A day of periods takes a few KiB; a larger file is damaged.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

} // namespace

FocusTimeTracker* FocusTimeTracker::instance()
{
    // Never deleted, so calls made late in the program's exit still find it.
    static FocusTimeTracker* tracker = new FocusTimeTracker;
    return tracker;
}

FocusTimeTracker::FocusTimeTracker()
    : m_periodStart(QDateTime::currentDateTime())
{
}

void FocusTimeTracker::start()
{
    m_active = true;
    m_periodTimer.restart();
    m_periodStart = QDateTime::currentDateTime();
}

void FocusTimeTracker::stop()
{
    if (!m_active)
        return;
    m_active = false;
    // The length comes from the elapsed timer rather than from two clock readings, and is cut to
    // whole seconds: 59999 ms count as 59.
    m_periods.append({ m_periodStart, static_cast<int>(m_periodTimer.elapsed() / 1000) });
}

int FocusTimeTracker::focusSecondsLast24h()
{
    const QDateTime limit = QDateTime::currentDateTime().addDays(-1);
    int total = 0;
    for (auto it = m_periods.begin(); it != m_periods.end();) {
        // The period's end decides. One that began 25 hours ago and lasted 600 seconds is dropped;
        // one that began then and lasted 7200 ended 23 hours ago, so it stays and counts in full.
        if (it->start < limit && it->start.addSecs(it->seconds) < limit) {
            it = m_periods.erase(it);
            continue;
        }
        total += it->seconds;
        ++it;
    }
    return total;
}

QString FocusTimeTracker::bucket(int minutes)
{
    struct Step {
        int below;
        const char* text;
    };
    // Must stay in rising order, since the first step above the value wins. The bounds are
    // exclusive: 59 minutes give "30-60 min", 60 give "1-2 h", and from 960 on the text after the
    // loop applies.
    static const Step steps[] = { { 1, "< 1 min" },     { 5, "1-5 min" },   { 15, "5-15 min" }, { 30, "15-30 min" },
                                  { 60, "30-60 min" },  { 120, "1-2 h" },   { 240, "2-4 h" },   { 480, "4-8 h" },
                                  { 960, "8-16 h" } };
    for (const Step& step : steps) {
        if (minutes < step.below)
            return QString::fromLatin1(step.text);
    }
    return QStringLiteral("16-24 h");
}

void FocusTimeTracker::reportFocusTime()
{
    Analytics::instance()->deviceData(QStringLiteral("Global.FocusTime"), bucket(focusSecondsLast24h() / 60));
}

void FocusTimeTracker::setDataDir(const QString& folder)
{
    m_dataDir = folder;
}

QString FocusTimeTracker::filePath() const
{
    return QDir(m_dataDir).filePath(QStringLiteral("time_tracker.json"));
}

bool FocusTimeTracker::save()
{
    // One member per period: start in ms since the epoch -> seconds, both as
    // text; no period is null, which the reader takes as no period.
    Json::Value root(Json::nullValue);
    for (const Period& period : m_periods)
        root[std::to_string(period.start.toMSecsSinceEpoch())] = std::to_string(period.seconds);
    QString error;
    if (writePrivateJsonFile(filePath(), root, &error))
        return true;
    AppLog::instance()->system()->warn("Unable to write %1: %2", filePath(), error);
    return false;
}

void FocusTimeTracker::load()
{
    Json::Value root;
    QString setAside;
    const JsonFileStatus read = readOwnJsonFile(filePath(), root, setAside, kMaxFileBytes, JsonRoot::AlsoNull);
    // Returns before the list is cleared, so a file that cannot be opened leaves the periods in
    // memory as they are.
    if (read == JsonFileStatus::CannotOpen)
        return;
    m_periods.clear();
    if (read == JsonFileStatus::NotParsed) {
        if (setAside.isEmpty())
            AppLog::instance()->system()->warn("Unable to parse %1; it could not be set aside", filePath());
        else
            AppLog::instance()->system()->warn("Unable to parse %1; it was set aside as %2", filePath(), setAside);
        return;
    }
    // A null root, which save() writes for an empty list, ends here with no periods.
    if (!root.isObject())
        return;
    // Members come in the order of their names, as they were written.
    for (const std::string& name : root.getMemberNames()) {
        bool startOk = false;
        bool secondsOk = false;
        const qint64 ms = QString::fromStdString(name).toLongLong(&startOk, 10);
        const Json::Value& value = root[name];
        // A value that is not text leaves secondsOk false, so the member is skipped without
        // affecting the others. "60000": "90" becomes a period of 90 seconds that starts one
        // minute after the epoch.
        const int seconds = value.isString() ? QString::fromStdString(value.asString()).toInt(&secondsOk, 10) : 0;
        if (startOk && secondsOk && seconds >= 0)
            m_periods.append({ QDateTime::fromMSecsSinceEpoch(ms), seconds });
    }
}
