#include "services/FocusTimeTracker.h"

#include "core/AppLog.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <json/json.h>

#include <memory>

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
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = file.readAll();
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.constData(), text.constData() + text.size(), &root, &errors) || !root.isArray()) {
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
    const std::string text = Json::writeString(Json::StreamWriterBuilder(), root);
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0
        || !file.commit())
        AppLog::instance()->system()->warn("Unable to write %1", filePath());
}
