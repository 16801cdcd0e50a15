#include "services/ServerInterface.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "services/ContentImages.h"
#include "services/CoverDecoder.h"
#include "services/ReplyBodyReader.h"

// Cover images: downloaded at most three at a time with one retry, decoded
// out of this process (CoverDecoder), kept in the cover cache, and
// announced when the whole batch has arrived or has failed.

namespace {

const int kMaxCoversInFlight = 3;
// No cover is larger than this (its pixels: ImageLimits).
const qint64 kMaxCoverBytes = 2 * 1024 * 1024;

AppLogger* networkLog()
{
    return AppLog::instance()->network();
}

bool isFetchable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace

void ServerInterface::setCoverSize(const QSize& shown)
{
    m_coverSize = shown;
}

void ServerInterface::requestContentImages(const Contents& contents)
{
    QStringList added;
    ContentImages* cache = ContentImages::instance();
    for (const Content& content : contents) {
        for (const QString& url : {content.enabledCoverUrl, content.disabledCoverUrl}) {
            if (url.isEmpty() || m_pendingCovers.contains(url) || cache->contains(url))
                continue;
            m_pendingCovers.insert(url);
            added.append(url);
        }
    }
    if (added.isEmpty()) {
        emit contentImagesReceived(0);
        return;
    }
    m_windowBatch = true;
    startCoverDownloads(added);
}

void ServerInterface::startCoverDownloads(const QStringList& urls)
{
    // The cover manager has no proxy of its own: covers go through the
    // application proxy as it was last decided, and an answer handler never
    // fetches or runs a proxy script.
    // Only the new addresses: the others are on their way already.
    const int batch = m_coverBatch;
    for (const QString& url : urls) {
        if (batch != m_coverBatch || !m_pendingCovers.contains(url))
            break;  // the batch ended on the way
        downloadImage(url);
    }
}

void ServerInterface::downloadImage(const QString& url)
{
    if (m_coversInFlight >= kMaxCoversInFlight)
        m_waitingCovers.append(url);
    else
        startDownloadImage(url, 1);
}

void ServerInterface::startDownloadImage(const QString& url, int tryCount)
{
    const QUrl address(url);
    if (!isFetchable(address)) {
        networkLog()->warn("%1: not an http or https address, not fetched: %2",
                           QStringLiteral("ServerInterface::startDownloadImage"), url);
        endCoverBatch(1);
        return;
    }
    m_downloadingCovers = true;
    QNetworkReply* reply = ReplyBodyReader::get(m_coverManager, QNetworkRequest(address), kMaxCoverBytes);
    reply->setProperty("tryCount", tryCount);
    reply->setProperty("coverUrl", url);
    reply->setProperty("batch", m_coverBatch);
    // The timer lives as long as its reply.
    auto* timer = new QTimer(reply);
    timer->setInterval(2 * TestingSettings::instance()->timeoutMsecs());
    timer->setProperty("reply", QVariant::fromValue<QObject*>(reply));
    reply->setProperty("timer", QVariant::fromValue<QObject*>(timer));
    connect(timer, &QTimer::timeout, this, &ServerInterface::coverTimeout);
    timer->start();
    networkLog()->info("%1 HTTP REQUEST URL: %2", QStringLiteral("ServerInterface::startDownloadImage"), url);
    if (tryCount == 1)
        ++m_coversInFlight;  // a retry keeps the slot of its first attempt
}

void ServerInterface::coverTimeout()
{
    QObject* timer = sender();
    if (!timer)
        return;
    networkLog()->warn(QStringLiteral("TIMEOUT!"));
    if (auto* reply = qobject_cast<QNetworkReply*>(timer->property("reply").value<QObject*>()))
        reply->abort();
}

void ServerInterface::slotImageReceived(QNetworkReply* reply)
{
    reply->deleteLater();
    const int tryCount = reply->property("tryCount").toInt();
    if (auto* timer = qobject_cast<QTimer*>(reply->property("timer").value<QObject*>()))
        timer->stop();
    const QString url = reply->property("coverUrl").toString();
    const QByteArray body = ReplyBodyReader::takeBody(reply);
    networkLog()->info("%1: NETWORK REPLY - URL:%2", QStringLiteral("ServerInterface::slotImageReceived"), url);
    networkLog()->debug("NETWORK REPLY BODY: %1 bytes", body.size());

    // An answer of a batch that has ended changes nothing.
    if (reply->property("batch").toInt() != m_coverBatch || m_pendingCovers.isEmpty())
        return;
    if (ReplyBodyReader::isTooLarge(reply)) {
        endCoverBatch(2);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        if (tryCount < 2)
            startDownloadImage(url, tryCount + 1);
        else
            endCoverBatch(1);
        return;
    }
    // The cover keeps its download slot while it is decoded, out of this
    // process; the answer comes back through the event loop.
    if (!m_coverDecoder) {
        m_coverDecoder = new CoverDecoder(this);
        connect(m_coverDecoder, &CoverDecoder::signalDecoded, this, &ServerInterface::slotCoverDecoded,
                Qt::QueuedConnection);
    }
    m_coverDecoder->decode(url, m_coverBatch, body, m_coverSize);
}

void ServerInterface::slotCoverDecoded(const QString& url, int batch, const QImage& image)
{
    // A cover of a batch that has ended is no longer shown anywhere.
    if (batch != m_coverBatch || m_pendingCovers.isEmpty()) {
        networkLog()->debug("%1: cover of an ended batch dropped: %2",
                            QStringLiteral("ServerInterface::slotCoverDecoded"), url);
        return;
    }
    if (image.isNull() || !m_pendingCovers.contains(url)) {
        endCoverBatch(2);
        return;
    }
    m_pendingCovers.remove(url);
    ContentImages::instance()->insert(url, image);
    emit signalSingleCoverFrontReceived(url, image);
    --m_coversInFlight;
    if (m_waitingCovers.isEmpty()) {
        if (m_coversInFlight == 0)
            m_downloadingCovers = false;
    } else {
        startDownloadImage(m_waitingCovers.takeFirst(), 1);
    }
    if (m_pendingCovers.isEmpty())
        finishCoverBatch();
}

void ServerInterface::finishCoverBatch()
{
    if (m_windowBatch) {
        m_windowBatch = false;
        emit contentImagesReceived(0);
    } else if (m_pendingOperation == GetContents) {
        emitResponse(m_lastContentsData);
    } else {
        continueCorporateSearch(m_lastContentsData.contents);
    }
}

void ServerInterface::endCoverBatch(int result)
{
    // Covers still being decoded would be dropped on arrival.
    if (m_coverDecoder)
        m_coverDecoder->cancelAll();
    m_pendingCovers.clear();
    m_downloadingCovers = false;
    m_coversInFlight = 0;
    m_waitingCovers.clear();
    ++m_coverBatch;
    if (m_windowBatch) {
        m_windowBatch = false;
        emit contentImagesReceived(result);
        return;
    }
    m_lastContentsData.errCode = result;
    emitResponse(m_lastContentsData);
}
