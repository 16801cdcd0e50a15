#include "services/Analytics.h"

#include "core/AppLog.h"
#include "core/TestingSettings.h"

namespace {

// The queue keeps at most this many items plus the newest one.
constexpr int kQueueLimit = 100;

// Items travel as form fields joined by "&".
QString escaped(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("%26"));
}

} // namespace

Analytics* Analytics::instance()
{
    static Analytics* analytics = new Analytics;
    return analytics;
}

Analytics::Analytics()
    : QObject(nullptr)
{
}

Analytics::Item Analytics::makeItem(int type, const QString& name, const QString& value) const
{
    Item item;
    item.type = type;
    item.device = m_device;
    item.user = m_user;
    item.name = name;
    item.value = value;
    return item;
}

void Analytics::event(const QString& name)
{
    const QString text = escaped(name);
    AppLog::instance()->analytics()->info("Event: %1", text);
    enqueue(makeItem(EventItem, text, QString()));
}

void Analytics::eventWithData(const QString& name, const QString& data)
{
    const QString text = escaped(name);
    const QString value = escaped(data);
    AppLog::instance()->analytics()->info("Event: %1, Data: %2", text, value);
    enqueue(makeItem(EventItem, text, value));
}

void Analytics::deviceData(const QString& key, const QString& value)
{
    const QString name = escaped(key);
    const QString text = escaped(value);
    AppLog::instance()->analytics()->info("DeviceData: %1, %2", name, text);
    enqueue(makeItem(DeviceDataItem, name, text));
}

void Analytics::enqueue(const Item& item)
{
    if (TestingSettings::instance()->analyticsDisabled())
        return;
    while (m_queue.size() > kQueueLimit)
        m_queue.removeLast();
    m_queue.append(item);
}
