#include "services/ProxyManagerPAC.h"

#include "log/AppLog.h"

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

ProxyManagerPAC::ProxyManagerPAC(int waitMs)
    : QObject(nullptr)
    , m_waitMs(waitMs)
{
}

QString ProxyManagerPAC::fetchScript(const QString& location)
{
    QUrl url;
    if (isDownloadAddress(location, url)) {
        m_script.clear();
        if (!m_manager) {
            m_manager = new QNetworkAccessManager(this);
            connect(m_manager, &QNetworkAccessManager::finished, this, &ProxyManagerPAC::replyFinished);
        }
        // The finished reply deletes itself later, possibly inside the wait
        // below (a file: address or an unknown scheme ends at once).
        QPointer<QNetworkReply> reply = m_manager->get(QNetworkRequest(url));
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
        if (!m_script.isEmpty())
            return m_script;
    } else {
        QFile file(location);
        if (file.open(QIODevice::ReadOnly))
            return QString::fromLatin1(file.readAll());
    }
    AppLog::instance()->system()->warn("Cannot get contents located in %1", location);
    return QString();
}

void ProxyManagerPAC::replyFinished(QNetworkReply* reply)
{
    m_script = reply->error() == QNetworkReply::NoError ? QString::fromLatin1(reply->readAll()) : QString();
    reply->deleteLater();
}
