#include "services/FocusTimeTracker.h"

#include "core/AppLog.h"
#include "core/JsonFile.h"

#include <QDir>
#include <QFile>

#include <json/json.h>


FocusTimeTracker* FocusTimeTracker::instance()
{
    static FocusTimeTracker* tracker = new FocusTimeTracker;
    return tracker;
}

void FocusTimeTracker::setDataDir(const QString& folder)
{
    m_dataDir = folder;
}

QString FocusTimeTracker::filePath() const
{
    return QDir(m_dataDir).filePath(QStringLiteral("time_tracker.json"));
}

void FocusTimeTracker::load()
{
    m_periods.clear();
    if (!QFile::exists(filePath()))
        return;
    Json::Value root;
    if (!readJsonFile(filePath(), root) || !root.isArray()) {
        AppLog::instance()->system()->warn("Unable to read %1", filePath());
        return;
    }
    for (const Json::Value& item : root) {
        if (!item.isObject() || !item["start"].isString() || !item["end"].isString())
            continue;
        const QDateTime start = QDateTime::fromString(QString::fromStdString(item["start"].asString()), Qt::ISODate);
        const QDateTime end = QDateTime::fromString(QString::fromStdString(item["end"].asString()), Qt::ISODate);
        if (start.isValid() && end.isValid())
            m_periods.append({start, end});
    }
}

void FocusTimeTracker::save()
{
    Json::Value root(Json::arrayValue);
    for (const Period& period : m_periods) {
        Json::Value item(Json::objectValue);
        item["start"] = period.first.toString(Qt::ISODate).toStdString();
        item["end"] = period.second.toString(Qt::ISODate).toStdString();
        root.append(item);
    }
    if (!writeJsonFile(filePath(), root))
        AppLog::instance()->system()->warn("Unable to write %1", filePath());
}
