/*
 * Takes an item from a call such as event() through the queue to the collector: enqueue() appends
 * it, flushPending() marks up to BatchSize free items with a batch number and posts them, and
 * replyFinished() either removes the items of that number or has them freed for a retry. While a
 * batch is under way m_inFlight holds back the next and the flush timer rests; a success starts
 * that timer again, a failure hands over to a one-shot retry timer. loadPending() and
 * savePending() carry the queue between runs and need the data folder set before them.
 */
#include "services/Analytics.h"

#include "core/JsonFile.h"
#include "core/MessageCipher.h"
#include "core/TestingSettings.h"
#include "desktop/MachineId.h"
#include "log/AppLog.h"
#include "platform/ConnectedState.h"
#include "services/NetworkAccess.h"
#include "services/ReplyBodyReader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <json/json.h>

#include "ZeltoKeys.h"

namespace {

// Deployment values: the collector and this application's id there.
const char* const kCollectorUrl = "http://analytics.zelto.orvantis.example/capture_004";
const char* const kApplicationId = "40317";

// The queue keeps at most this many items plus the newest one.
constexpr int kQueueLimit = 100;

// A full queue takes some 40 KiB; a larger file is damaged.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// The collector confirms a batch in a few bytes; a longer answer is not its.
constexpr qint64 kMaxReplyBytes = 16 * 1024;

AppLogger* log()
{
    return AppLog::instance()->analytics();
}

// Items travel as form fields joined by "&"; they are Latin-1 text.
QString escaped(const QString& text)
{
    return QString::fromLatin1(text.toLatin1()).replace(QLatin1Char('&'), QStringLiteral("%26"));
}

QString md5Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString errorName(QNetworkReply::NetworkError error)
{
    const QMetaEnum names = QMetaEnum::fromType<QNetworkReply::NetworkError>();
    return QString::fromLatin1(names.valueToKey(error));
}

// Reads a member as Latin-1 text, the form the queue holds. A missing member, or one that is not a
// string, gives an empty string: the const operator[] answers null instead of adding the name.
QString jsonText(const Json::Value& object, const char* name)
{
    const Json::Value& value = object[name];
    return value.isString() ? QString::fromLatin1(QString::fromStdString(value.asString()).toLatin1()) : QString();
}

} // namespace

Analytics* Analytics::instance()
{
    static Analytics* analytics = new Analytics;
    return analytics;
}

Analytics::Analytics()
    : Analytics(Timing())
{
}

Analytics::Analytics(const Timing& timing)
    : QObject(nullptr)
    , m_manager(new NetworkAccess)
    , m_timing(timing)
    , m_flushTimer(new QTimer(this))
{
    m_device = md5Hex(machineIdentifier().remove(QLatin1Char('-')).toLatin1());
    const TestingSettings* overrides = TestingSettings::instance();
    m_applicationId = overrides->analyticsId().isEmpty() ? QByteArray(kApplicationId) : overrides->analyticsId().toLatin1();
    m_bodyKey = overrides->analyticsKey().isEmpty() ? QByteArray(ZeltoKeys::kAnalyticsBodyKey)
                                                     : overrides->analyticsKey().toLatin1();
    m_collectorUrl = overrides->analyticsUrl().isEmpty() ? QString::fromLatin1(kCollectorUrl) : overrides->analyticsUrl();
    connect(m_manager, &QNetworkAccessManager::finished, this, &Analytics::replyFinished);
    connect(m_flushTimer, &QTimer::timeout, this, &Analytics::flushPending);
    m_flushTimer->start(m_timing.flushIntervalMs);
}

Analytics::~Analytics()
{
    delete m_manager;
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

void Analytics::setUser(const QString& text)
{
    // An empty text has a digest too, so after the first call each new item names a user; before
    // it m_user is empty and the usr field is left out.
    m_user = md5Hex(text.toLatin1());
}

void Analytics::setOffline(bool offline)
{
    // Looked at only when a flush begins, so a batch already under way is not stopped.
    m_suspended = offline;
}

void Analytics::event(const QString& name)
{
    const QString text = escaped(name);
    log()->info("Event: %1", text);
    enqueue(makeItem(EventItem, text, QString()));
}

void Analytics::eventWithData(const QString& name, const QString& data)
{
    const QString text = escaped(name);
    const QString value = escaped(data);
    log()->info("Event: %1, Data: %2", text, value);
    enqueue(makeItem(EventItem, text, value));
}

void Analytics::deviceData(const QString& key, const QString& value)
{
    const QString name = escaped(key);
    const QString text = escaped(value);
    // Facts about the machine stay out of the normal log.
    log()->debug("DeviceData: %1, %2", name, text);
    enqueue(makeItem(DeviceDataItem, name, text));
}

void Analytics::enqueue(const Item& item)
{
    // Items from the file pass here too, so with analytics disabled loadPending() adds nothing
    // either.
    if (TestingSettings::instance()->analyticsDisabled())
        return;
    // The newest item replaces the one before it and the oldest stay: with 101 waiting the last
    // goes, 100 are left, and the append makes 101 again.
    while (m_queue.size() > kQueueLimit)
        m_queue.removeLast();
    m_queue.append(item);
}

bool Analytics::collectorReachable() const
{
    // Offline (forced, a disconnected machine), or a collector at a
    // placeholder address (the shipped one): no name is resolved, nothing is
    // sent, and the queue waits for the next flush.
    return ConnectedState::mayConnect(QUrl(m_collectorUrl).host());
}

void Analytics::flushPending()
{
    if (m_inFlight)
        return;
    if (m_suspended || m_queue.isEmpty() || !collectorReachable()) {
        // After a retry the timer may be stopped; keep it going while idle.
        if (!m_flushTimer->isActive())
            m_flushTimer->start(m_timing.flushIntervalMs);
        return;
    }
    QStringList fields;
    int taken = 0;
    for (Item& item : m_queue) {
        // 23 free items go out as 10, 10 and 3, each batch after the one before is confirmed.
        if (taken == BatchSize)
            break;
        if (item.flushIndex != -1)
            continue;
        QString text;
        if (item.type == DeviceDataItem) {
            // arg() with several strings fills %2 to %4 in one pass, so a "%26" that escaped() put
            // into a name is not taken for a place marker. The first item of a batch, with key os
            // and value linux, ends in data[0][key]=os&data[0][val]=linux.
            text = QStringLiteral("data[%1][cmd]=2&data[%1][dev]=%2&data[%1][key]=%3&data[%1][val]=%4")
                       .arg(taken).arg(item.device, item.name, item.value);
        } else if (item.value.isEmpty()) {
            text = QStringLiteral("data[%1][cmd]=1&data[%1][dev]=%2&data[%1][evt]=%3").arg(taken).arg(item.device, item.name);
        } else {
            text = QStringLiteral("data[%1][cmd]=1&data[%1][dev]=%2&data[%1][evt]=%3&data[%1][data]=%4")
                       .arg(taken).arg(item.device, item.name, item.value);
        }
        if (!item.user.isEmpty())
            text += QStringLiteral("&data[%1][usr]=%2").arg(taken).arg(item.user);
        fields.append(text);
        // The mark ties the item to its reply; the item itself stays in the queue, so a failed
        // post loses nothing.
        item.flushIndex = m_batchNumber;
        ++taken;
    }
    if (taken == 0)
        return;
    const QString batch = fields.join(QLatin1Char('&'));
    log()->debug("FlushPending index: %1 data: %2", m_batchNumber, batch);

    QByteArray cipher;
    encryptAes256Hex(batch.toLatin1(), cipher, m_bodyKey);
    // Covers the id and the cipher in the order they are sent, and closes the body with 32
    // hexadecimal digits.
    const QByteArray signature = md5Hex(m_applicationId + cipher).toLatin1();
    QNetworkRequest request{ QUrl(m_collectorUrl) };
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply =
        ReplyBodyReader::post(m_manager, request, "data=" + m_applicationId + cipher + signature, kMaxReplyBytes);

    // Timer and reply find each other through properties: the timer needs the reply to abort it,
    // the reply needs the timer to stop it. replyFinished() stops the timer before the reply is
    // deleted, so the timer's plain pointer is not followed after that.
    auto* abortTimer = new QTimer(this);
    abortTimer->setSingleShot(true);
    abortTimer->setProperty("reply", QVariant::fromValue<QObject*>(reply));
    abortTimer->setProperty("flush", m_batchNumber);
    reply->setProperty("timer", QVariant::fromValue<QObject*>(abortTimer));
    reply->setProperty("flush", m_batchNumber);
    connect(abortTimer, &QTimer::timeout, this, &Analytics::timeout);
    abortTimer->start(m_timing.requestTimeoutMs);
    m_flushTimer->stop();
    m_inFlight = true;
    ++m_batchNumber;
}

void Analytics::timeout()
{
    auto* abortTimer = qobject_cast<QTimer*>(sender());
    if (!abortTimer)
        return;
    log()->warn("Aborting request (timeout) flushIndex: %1", abortTimer->property("flush").toInt());
    // abort() makes the reply finish with an error, so the retry is started by replyFinished(),
    // not here.
    if (auto* reply = qobject_cast<QNetworkReply*>(abortTimer->property("reply").value<QObject*>()))
        reply->abort();
}

void Analytics::replyFinished(QNetworkReply* reply)
{
    if (auto* abortTimer = qobject_cast<QTimer*>(reply->property("timer").value<QObject*>())) {
        abortTimer->stop();
        // Deleted later, because by way of abort() this can run inside the timer's own timeout
        // signal.
        abortTimer->deleteLater();
    }
    m_inFlight = false;
    if (ReplyBodyReader::isTooLarge(reply)) {
        log()->warn("Reply error: answer over %1 bytes", QString::number(kMaxReplyBytes));
        retryPending();
    } else if (reply->error() != QNetworkReply::NoError) {
        log()->warn("Reply error: %1", errorName(reply->error()));
        retryPending();
    } else {
        const QByteArray body = ReplyBodyReader::takeBody(reply);
        // The absence of an error is the confirmation; the body is only logged.
        removeFlushed(reply->property("flush").toInt());
        m_flushTimer->start(m_timing.flushIntervalMs);
        m_retryDelayMs = 0;
        log()->info("Reply index: %1 data: %2", reply->property("flush").toInt(), QString::fromLatin1(body));
    }
    reply->deleteLater();
}

void Analytics::retryPending()
{
    // Only one batch is out at a time, so clearing every mark frees just its items, which keep
    // their place in the queue.
    for (Item& item : m_queue)
        item.flushIndex = -1;
    // Doubling, up to the cap (and never past the range of a timer).
    m_retryDelayMs = m_retryDelayMs == 0 ? m_timing.firstRetryDelayMs
                                         : static_cast<int>(qMin<qint64>(qint64(m_retryDelayMs) * 2, m_timing.maxRetryDelayMs));
    // With the default timing the delays run 10, 20, 40 s and so on to 2560 s, then stay at 3600 s
    // until a success sets the delay back to 0.
    auto* retryTimer = new QTimer(this);
    retryTimer->setSingleShot(true);
    connect(retryTimer, &QTimer::timeout, this, &Analytics::retryTimeout);
    retryTimer->start(m_retryDelayMs);
    log()->warn("retryPending: retry timout in %1 s", m_retryDelayMs / 1000);
}

void Analytics::retryTimeout()
{
    log()->warn("retryTimeout: will retry to flush");
    if (QObject* timer = sender()) {
        if (auto* retryTimer = qobject_cast<QTimer*>(timer))
            retryTimer->stop();
        timer->deleteLater();
    }
    flushPending();
}

void Analytics::removeFlushed(int batch)
{
    // From the back, so that removeAt() does not shift an item still to be looked at. Items queued
    // during the post carry -1 and stay.
    for (int i = m_queue.size() - 1; i >= 0; --i) {
        if (m_queue.at(i).flushIndex == batch)
            m_queue.removeAt(i);
    }
}

void Analytics::setDataDir(const QString& folder)
{
    m_dataDir = folder;
}

QString Analytics::pendingFilePath() const
{
    return QDir(m_dataDir).filePath(QStringLiteral("analytics.json"));
}

void Analytics::loadPending()
{
    Json::Value root;
    QString setAside;
    const JsonFileStatus read = readOwnJsonFile(pendingFilePath(), root, setAside, kMaxFileBytes);
    // A file that cannot be opened leaves the queue as it is; any other outcome empties it first.
    if (read == JsonFileStatus::CannotOpen)
        return;
    m_queue.clear();
    if (read == JsonFileStatus::NotParsed) {
        if (setAside.isEmpty())
            log()->warn("Unable to parse %1; it could not be set aside", pendingFilePath());
        else
            log()->warn("Unable to parse %1; it was set aside as %2", pendingFilePath(), setAside);
        return;
    }
    // isObject() has to come first, as a member can only be looked up in an object. An empty queue
    // is saved as null, not as an array, and ends here with nothing to add.
    if (!root.isObject() || !root["pending"].isArray())
        return;
    for (const Json::Value& element : root["pending"]) {
        if (!element.isObject() || !element.isMember("type") || !element["type"].isInt())
            continue;
        Item item;
        item.type = element["type"].asInt();
        item.device = jsonText(element, "device");
        item.user = jsonText(element, "user");
        if (item.type == EventItem) {
            item.name = jsonText(element, "event");
            if (element.isMember("data"))
                item.value = jsonText(element, "data");
        } else if (item.type == DeviceDataItem) {
            item.name = jsonText(element, "key");
            item.value = jsonText(element, "value");
        } else {
            continue;
        }
        // Device and user stay those of the file, and the text was escaped before it was saved.
        // The item starts with flushIndex -1, so one that was in flight at the save is sent again.
        enqueue(item);
    }
}

bool Analytics::savePending()
{
    // The first append() turns the null into an array.
    Json::Value pending(Json::nullValue);
    for (const Item& item : m_queue) {
        Json::Value entry(Json::objectValue);
        entry["device"] = item.device.toStdString();
        entry["user"] = item.user.toStdString();
        entry["type"] = item.type;
        if (item.type == DeviceDataItem) {
            entry["key"] = item.name.toStdString();
            entry["value"] = item.value.toStdString();
        } else {
            entry["event"] = item.name.toStdString();
            if (!item.value.isEmpty())
                entry["data"] = item.value.toStdString();
        }
        pending.append(entry);
    }
    Json::Value root(Json::objectValue);
    root["pending"] = pending;
    QString error;
    if (writePrivateJsonFile(pendingFilePath(), root, &error))
        return true;
    log()->warn("Unable to write %1: %2", pendingFilePath(), error);
    return false;
}
