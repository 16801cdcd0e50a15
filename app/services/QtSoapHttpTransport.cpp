#include "services/QtSoapHttpTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "services/GzipDecoder.h"
#include "services/NetworkAccess.h"
#include "services/ReplyBodyReader.h"

namespace {

AppLogger* log()
{
    return AppLog::instance()->network();
}

// Answers the server sent, though with an error status: SOAP faults come
// with status 500, so these reach the parser. Qt 5 reports server errors
// under their own kinds.
bool isAcceptedError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

}  // namespace

QtSoapHttpTransport::QtSoapHttpTransport(QObject* parent)
    : QObject(parent), m_networkMgr(new NetworkAccess(this)), m_maxInflatedBytes(GzipDecoder::DefaultMaxBytes)
{
    connect(m_networkMgr, &QNetworkAccessManager::finished, this, &QtSoapHttpTransport::readResponse);
}

QtSoapHttpTransport::~QtSoapHttpTransport() = default;

bool QtSoapHttpTransport::isCutShort(const QNetworkReply* reply, qint64 received)
{
    bool known = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return known && received < announced;
}

QNetworkReply* QtSoapHttpTransport::networkReply() const
{
    return qobject_cast<QNetworkReply*>(m_networkRep.data());
}

void QtSoapHttpTransport::setHost(const QString& host, bool secure, int port)
{
    m_url.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
    m_url.setHost(host);
    m_url.setPort(port != 0 ? port : (secure ? 443 : 80));
}

void QtSoapHttpTransport::setAction(const QString& action)
{
    m_soapAction = action;
}

void QtSoapHttpTransport::submitRequest(const QtSoapMessage& message, const QString& path)
{
    QNetworkRequest request;
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml;charset=utf-8"));
    // Qt drops a header whose value is empty; SOAP 1.1 writes the empty
    // action as a quoted empty text.
    request.setRawHeader("SOAPAction", m_soapAction.isEmpty() ? QByteArray("\"\"") : m_soapAction.toLatin1());
    // Our own Accept-Encoding also keeps Qt from asking for (and silently
    // inflating) compressed answers itself.
    request.setRawHeader("Accept-Encoding",
                         TestingSettings::instance()->compressionDisabled() ? QByteArray("identity") : QByteArray("gzip"));
    m_url.setPath(path);
    request.setUrl(m_url);
    m_soapResponse.clear();
    QNetworkReply* reply = m_networkMgr->post(request, message.toXmlString());
    m_networkRep = reply;
    // Answers are read whole: one larger than an inflated answer may be is
    // refused while it arrives, compressed or not, whatever its framing.
    ReplyBodyReader::attach(reply, m_maxInflatedBytes);
    log()->info("%1 url: %2", QStringLiteral("QtSoapHttpTransport::submitRequest"), m_url.toString());
}

void QtSoapHttpTransport::readResponse(QNetworkReply* reply)
{
    m_networkRep = reply;
    bool compressed = false;
    for (const auto& header : reply->rawHeaderPairs()) {
        log()->debug("%1: %2", QString::fromLatin1(header.first), QString::fromLatin1(header.second));
        if (header.first == "Content-Encoding" && header.second == "gzip")
            compressed = true;
    }

    const QNetworkReply::NetworkError error = reply->error();
    QByteArray body = ReplyBodyReader::takeBody(reply);
    if (ReplyBodyReader::isTooLarge(reply) || body.size() > m_maxInflatedBytes) {
        reply->setProperty(TooLargeProperty, true);
        body.clear();
        log()->warn("%1 answer larger than %2 bytes refused", QStringLiteral("QtSoapHttpTransport::readResponse"),
                    QString::number(m_maxInflatedBytes));
        m_soapResponse.clear();
        m_soapResponse.setFaultCode(QtSoapMessage::Client);
        m_soapResponse.setFaultString(QStringLiteral("Answer too large"));
    } else if (!isAcceptedError(error)) {
        m_soapResponse.clear();
        m_soapResponse.setFaultCode(QtSoapMessage::Client);
        m_soapResponse.setFaultString(
            QStringLiteral("Network transport error (%1): %2").arg(static_cast<int>(error)).arg(reply->errorString()));
    } else if (isCutShort(reply, body.size())) {
        reply->setProperty(CutShortProperty, true);
        log()->warn("%1 answer cut short after %2 bytes", QStringLiteral("QtSoapHttpTransport::readResponse"),
                    QString::number(body.size()));
        m_soapResponse.clear();
        m_soapResponse.setFaultCode(QtSoapMessage::Client);
        m_soapResponse.setFaultString(QStringLiteral("Answer cut short"));
    } else {
        bool readable = true;
        if (compressed) {
            QByteArray inflated;
            QString why;
            readable = GzipDecoder::decompress(body, inflated, &why, m_maxInflatedBytes);
            if (readable) {
                body = inflated;
            } else {
                log()->warn("%1 invalid gzip answer: %2", QStringLiteral("QtSoapHttpTransport::readResponse"), why);
                body.clear();
            }
        }
        m_responseText = QString::fromUtf8(body);
        log()->info("%1 url: %2", QStringLiteral("QtSoapHttpTransport::readResponse"), reply->url().toString());
        if (!readable) {
            m_soapResponse.clear();
            m_soapResponse.setFaultCode(QtSoapMessage::Client);
            m_soapResponse.setFaultString(QStringLiteral("Invalid gzip answer"));
        } else {
            if (!m_soapResponse.setContent(body, TestingSettings::instance()->xmlBounds()))
                log()->warn("%1 unreadable answer: %2", QStringLiteral("QtSoapHttpTransport::readResponse"),
                            m_soapResponse.faultString());
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status != 200 && status != 100 && m_soapResponse.faultCode() == QtSoapMessage::Other)
                m_soapResponse.setFaultCode(QtSoapMessage::Client);
        }
    }
    emit responseReady();
    emit responseReady(m_soapResponse);
    reply->deleteLater();
}
