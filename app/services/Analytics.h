#pragma once

#include <QList>
#include <QObject>
#include <QString>

// Usage analytics: events and device-data pairs that any part of the program
// queues by name. Items wait in a bounded queue in memory; sending them to
// the collector and keeping them across runs follow with the network client.
class Analytics : public QObject
{
    Q_OBJECT

public:
    enum ItemType { EventItem = 1, DeviceDataItem = 2 };

    struct Item {
        int type = EventItem;
        QString device;
        QString user;
        QString name;
        QString value;
        int flushIndex = -1;
    };

    static Analytics* instance();

    // QObject's own event handler stays callable beside this one.
    using QObject::event;
    void event(const QString& name);
    void eventWithData(const QString& name, const QString& data);
    void deviceData(const QString& key, const QString& value);
    // The user of the items queued from now on: the lower-case hexadecimal
    // MD5 digest of the text's Latin-1 bytes.
    void setUser(const QString& text);
    const QString& user() const { return m_user; }
    // While set, the collector is not called; items keep being queued.
    void setOfflineMode(bool offline) { m_offline = offline; }
    bool isOfflineMode() const { return m_offline; }

    // The folder of "analytics.json", where the queue waits between runs.
    void setDataDir(const QString& folder);
    QString pendingFilePath() const;
    // Appends the items of "analytics.json" to the queue.
    void loadPending();
    // Writes the queue to "analytics.json".
    void savePending();

    // The queued items, oldest first.
    QList<Item> pending() const { return m_queue; }

private:
    Analytics();

    Item makeItem(int type, const QString& name, const QString& value) const;
    void enqueue(const Item& item);

    QString m_dataDir;
    QString m_device;
    QString m_user;
    bool m_offline = false;
    QList<Item> m_queue;
};
