#include "services/ReplyBodyReader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "services/NetworkAccess.h"

ReplyBodyReader::ReplyBodyReader(QNetworkReply* reply, qint64 maxBytes)
    : QObject(reply), m_reply(reply), m_maxBytes(maxBytes)
{
    reply->setReadBufferSize(ReadBufferBytes);
    // A request with a body (a POST) starts on a later turn of the event
    // loop, and Qt's network thread hears of the size only once the request
    // has started there: it is told again then.
    QMetaObject::invokeMethod(
        this, [this] { m_reply->setReadBufferSize(ReadBufferBytes); }, Qt::QueuedConnection);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyBodyReader::checkAnnouncedLength);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyBodyReader::take);
}

QNetworkReply* ReplyBodyReader::get(QNetworkAccessManager* manager, QNetworkRequest request, qint64 maxBytes)
{
    // The transfer's own thread refuses past the cap too.
    request.setAttribute(NetworkAccess::MaxBodyBytesAttribute, maxBytes);
    QNetworkReply* reply = manager->get(request);
    attach(reply, maxBytes);
    return reply;
}

QNetworkReply* ReplyBodyReader::post(QNetworkAccessManager* manager, QNetworkRequest request, const QByteArray& body,
                                     qint64 maxBytes)
{
    request.setAttribute(NetworkAccess::MaxBodyBytesAttribute, maxBytes);
    QNetworkReply* reply = manager->post(request, body);
    attach(reply, maxBytes);
    return reply;
}

ReplyBodyReader* ReplyBodyReader::attach(QNetworkReply* reply, qint64 maxBytes)
{
    return new ReplyBodyReader(reply, maxBytes);
}

bool ReplyBodyReader::isTooLarge(const QNetworkReply* reply)
{
    return reply && reply->property(TooLargeProperty).toBool();
}

QByteArray ReplyBodyReader::takeBody(QNetworkReply* reply)
{
    auto* reader = reply->findChild<ReplyBodyReader*>(QString(), Qt::FindDirectChildrenOnly);
    if (!reader)
        return reply->readAll();
    reader->take();
    if (isTooLarge(reply))
        return QByteArray();
    QByteArray body;
    body.swap(reader->m_body);
    return body;
}

void ReplyBodyReader::take()
{
    if (isTooLarge(m_reply))
        return;
    const qint64 available = m_reply->bytesAvailable();
    if (available <= 0)
        return;
    if (m_body.size() + available > m_maxBytes) {
        refuse();
        return;
    }
    m_body.append(m_reply->read(available));
}

void ReplyBodyReader::checkAnnouncedLength()
{
    // The request has surely started by now.
    m_reply->setReadBufferSize(ReadBufferBytes);
    bool known = false;
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && announced > m_maxBytes && !isTooLarge(m_reply))
        refuse();
}

void ReplyBodyReader::refuse()
{
    m_body.clear();
    m_body.squeeze();
    m_reply->setProperty(TooLargeProperty, true);
    // Closes the connection at once; the reply ends (finished) inside.
    m_reply->abort();
}
