#include "services/ProxyManagerPAC.h"

#include "log/AppLog.h"
#include "platform/ConnectedState.h"
#include "services/GzipDecoder.h"
#include "services/NetworkAccess.h"
#include "services/ReplyBodyReader.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// Addresses with a scheme are downloaded; everything else, including a path
// that merely parses as a relative address, is a local file.
bool isDownloadAddress(const QString& location, QUrl& url)
{
    url = QUrl(location, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1;
}

} // namespace

ProxyManagerPAC::ProxyManagerPAC(int waitMs, int maxBytes)
    : QObject(nullptr)
    , m_waitMs(waitMs)
    , m_maxBytes(maxBytes)
{
}

void ProxyManagerPAC::refuse(const QString& location)
{
    AppLog::instance()->system()->warn("ProxyManager: PAC script larger than %1 bytes refused: %2", m_maxBytes,
                                       location);
}

void ProxyManagerPAC::takeArrived(QNetworkReply* reply)
{
    if (m_tooLarge || !reply->isOpen())
        return;
    m_arrived += reply->read(static_cast<qint64>(m_maxBytes) + 1 - m_arrived.size());
    if (m_arrived.size() > m_maxBytes) {
        m_tooLarge = true;
        m_arrived.clear();
        reply->abort();
    }
}

QString ProxyManagerPAC::fetchScript(const QString& location)
{
    QUrl url;
    if (isDownloadAddress(location, url)) {
        // Offline nothing is looked up or opened; a local file still reads.
        if (!url.host().isEmpty() && !ConnectedState::mayConnect(url.host())) {
            AppLog::instance()->system()->warn("ProxyManager: PAC script not fetched offline: %1", location);
            return QString();
        }
        m_script.clear();
        m_arrived.clear();
        m_tooLarge = false;
        if (!m_manager) {
            m_manager = new NetworkAccess(this);
            connect(m_manager, &QNetworkAccessManager::finished, this, &ProxyManagerPAC::replyFinished);
        }
        // The finished reply deletes itself later, possibly inside the wait
        // below (a file: address or an unknown scheme ends at once).
        // A compressed script is inflated here, under the same limit.
        QNetworkRequest request(url);
        request.setRawHeader("Accept-Encoding", "gzip");
        // An announced length past the limit is refused at the headers.
        request.setAttribute(NetworkAccess::MaxBodyBytesAttribute, qint64(m_maxBytes));
        QPointer<QNetworkReply> reply = m_manager->get(request);
        // Read as it arrives, so that no more than the limit is ever kept.
        connect(reply, &QNetworkReply::readyRead, this, [this, reply] { takeArrived(reply); });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
            bool known = false;
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && length > m_maxBytes && !m_tooLarge) {
                m_tooLarge = true;
                reply->abort();
            }
        });
        // The wait ends with the reply or after waitMs, whichever comes first.
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        timer.start(m_waitMs);
        loop.exec();
        // An unfinished download is dropped; its finish clears the script.
        if (reply && !reply->isFinished())
            reply->abort();
        if (m_tooLarge)
            refuse(location);
        else if (!m_script.isEmpty())
            return m_script;
    } else {
        QFile file(location);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.read(static_cast<qint64>(m_maxBytes) + 1);
            if (text.size() <= m_maxBytes)
                return QString::fromLatin1(text);
            refuse(location);
        }
    }
    AppLog::instance()->system()->warn("Cannot get contents located in %1", location);
    return QString();
}

void ProxyManagerPAC::replyFinished(QNetworkReply* reply)
{
    if (ReplyBodyReader::isTooLarge(reply))
        m_tooLarge = true;
    takeArrived(reply);
    if (!m_tooLarge && reply->error() == QNetworkReply::NoError
        && reply->rawHeader("Content-Encoding").trimmed().toLower() == "gzip") {
        QByteArray inflated;
        QString why;
        bool tooLarge = false;
        if (GzipDecoder::decompress(m_arrived, inflated, &why, m_maxBytes, &tooLarge)) {
            m_arrived = inflated;
        } else {
            m_tooLarge = tooLarge;
            if (!m_tooLarge)
                AppLog::instance()->system()->warn("ProxyManager: PAC script not readable: %1", why);
            m_arrived.clear();
        }
    }
    m_script = reply->error() == QNetworkReply::NoError && !m_tooLarge ? QString::fromLatin1(m_arrived) : QString();
    m_arrived.clear();
    reply->deleteLater();
}
