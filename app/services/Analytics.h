#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include "core/IAnalytics.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Usage analytics: events and device-data pairs that any part of the program
// queues by name. Items wait in a bounded queue; a timer sends them in
// batches (encrypted and signed form posts), one batch at a time, and a
// batch leaves the queue only once the collector has confirmed it. Failed
// batches are retried with a doubling delay up to a cap. The queue is kept
// across runs in "analytics.json".
class Analytics : public QObject, public IAnalytics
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
        int flushIndex = -1;  // the batch in flight that carries the item
    };

    struct Timing {
        int flushIntervalMs = 5000;
        int requestTimeoutMs = 10000;
        int firstRetryDelayMs = 10000;
        int maxRetryDelayMs = 60 * 60 * 1000;
    };

    // Items per batch.
    static constexpr int BatchSize = 10;

    static Analytics* instance();
    Analytics();
    explicit Analytics(const Timing& timing);
    ~Analytics() override;

    // QObject's own event handler stays callable beside this one.
    using QObject::event;
    void event(const QString& name);
    void eventWithData(const QString& name, const QString& data);
    void deviceData(const QString& key, const QString& value) override;

    // The user of the items queued from now on: the lower-case hexadecimal
    // MD5 digest of the text's Latin-1 bytes.
    void setUser(const QString& text);
    const QString& user() const { return m_user; }
    const QString& device() const { return m_device; }

    // While offline nothing is sent; items keep being queued and saved.
    void setOffline(bool offline = true);
    bool isOffline() const { return m_suspended; }

    // The folder of "analytics.json".
    void setDataDir(const QString& folder);
    QString pendingFilePath() const;

    QList<Item> pending() const { return m_queue; }
    int retryDelayMs() const { return m_retryDelayMs; }
    QString collectorUrl() const { return m_collectorUrl; }

public slots:
    void replyFinished(QNetworkReply* reply);
    void timeout();
    void retryTimeout();
    void flushPending();
    // Writes the whole queue to "analytics.json", in-flight items included;
    // false when it could not be saved (the old file is kept).
    bool savePending();
    // Replaces the queue with the items of "analytics.json".
    void loadPending();

private:
    Item makeItem(int type, const QString& name, const QString& value) const;
    void enqueue(const Item& item);
    bool collectorReachable() const;
    void retryPending();
    void removeFlushed(int batch);

    QNetworkAccessManager* m_manager;
    Timing m_timing;
    int m_retryDelayMs = 0;
    QString m_device;
    QString m_user;
    QByteArray m_applicationId;
    QByteArray m_bodyKey;
    QString m_collectorUrl;
    QString m_dataDir;
    QList<Item> m_queue;
    QTimer* m_flushTimer;
    bool m_suspended = false;
    bool m_inFlight = false;
    int m_batchNumber = 0;
};
