/*
 * Posts a SOAP message over HTTP and turns the reply into a parsed message, announced by both
 * responseReady signals. submitRequest uses the host and action set beforehand; the manager's
 * finished signal then leads to readResponse, which reports a refused answer at once as a Client
 * fault. An accepted answer goes to parseAnswer on a pool thread, and the result is posted back to
 * answerParsed on the application's thread. The worker gets copies and guarded pointers, so the
 * transport's members are touched only outside it.
 */
#include "services/QtSoapHttpTransport.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>

#include <memory>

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
    // The connection is to the manager, not to a reply, so this slot also serves an earlier
    // request still running when the next is sent.
    connect(m_networkMgr, &QNetworkAccessManager::finished, this, &QtSoapHttpTransport::readResponse);
}

QtSoapHttpTransport::~QtSoapHttpTransport() = default;

bool QtSoapHttpTransport::isCutShort(const QNetworkReply* reply, qint64 received)
{
    // Stays false when the reply has no readable Content-Length, as with a chunked body; such an
    // answer does not count as cut short. With 1000 bytes announced, 600 received is short and
    // 1000 is not.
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
    // The URL gets an explicit port: 0 becomes 443 or 80 by scheme, while 8080 is kept with
    // either.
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
    // Answers are read whole: one larger than an inflated answer may be is
    // refused while it arrives, compressed or not, whatever its framing.
    QNetworkReply* reply = ReplyBodyReader::post(m_networkMgr, request, message.toXmlString(), m_maxInflatedBytes);
    // Replaces the pointer only: an earlier reply is not aborted here and still ends in
    // readResponse.
    m_networkRep = reply;
    log()->info("%1 url: %2", QStringLiteral("QtSoapHttpTransport::submitRequest"), m_url.toString());
}

void QtSoapHttpTransport::readResponse(QNetworkReply* reply)
{
    m_networkRep = reply;
    for (const auto& header : reply->rawHeaderPairs())
        log()->debug("%1: %2", QString::fromLatin1(header.first), QString::fromLatin1(header.second));
    // Header names are case-blind; the transport refuses codings it was not
    // asked for, and so does this reader.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const bool compressed = encoding == "gzip";

    const QNetworkReply::NetworkError error = reply->error();
    QByteArray body = ReplyBodyReader::takeBody(reply);
    QtSoapMessage fault;
    fault.setFaultCode(QtSoapMessage::Client);
    // Size is tested first because a refusal aborts the reply, which Qt reports as a cancelled
    // operation; the next branch would call that a network error. The second test uses the present
    // cap, since the reader keeps the one given when the request was sent.
    if (ReplyBodyReader::isTooLarge(reply) || body.size() > m_maxInflatedBytes) {
        reply->setProperty(TooLargeProperty, true);
        log()->warn("%1 answer larger than %2 bytes refused", QStringLiteral("QtSoapHttpTransport::readResponse"),
                    QString::number(m_maxInflatedBytes));
        fault.setFaultString(QStringLiteral("Answer too large"));
    } else if (!isAcceptedError(error)) {
        fault.setFaultString(
            QStringLiteral("Network transport error (%1): %2").arg(static_cast<int>(error)).arg(reply->errorString()));
    } else if (isCutShort(reply, body.size())) {
        // The length was compared before inflating, because Content-Length counts the bytes as
        // sent, compressed or not.
        reply->setProperty(CutShortProperty, true);
        log()->warn("%1 answer cut short after %2 bytes", QStringLiteral("QtSoapHttpTransport::readResponse"),
                    QString::number(body.size()));
        fault.setFaultString(QStringLiteral("Answer cut short"));
    } else if (!compressed && !encoding.isEmpty() && encoding != "identity") {
        log()->warn("%1 answer in an encoding not asked for: %2", QStringLiteral("QtSoapHttpTransport::readResponse"),
                    QString::fromLatin1(encoding));
        fault.setFaultString(
            QStringLiteral("Answer in an encoding not asked for: %1").arg(QString::fromLatin1(encoding.left(64))));
    } else {
        // Inflating and parsing up to the cap takes seconds: done on a
        // thread of the pool, the answer comes back through the event loop.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const XmlBounds bounds = TestingSettings::instance()->xmlBounds();
        const qint64 maxBytes = m_maxInflatedBytes;
        // Transport and reply may both be deleted while the worker runs. The guarded pointers then
        // turn null, and they are tested only back on the application's thread.
        const QPointer<QtSoapHttpTransport> self(this);
        const QPointer<QNetworkReply> answered(reply);
        QThreadPool::globalInstance()->start([self, answered, body, compressed, status, bounds, maxBytes] {
            auto parsed = std::make_shared<ParsedAnswer>(parseAnswer(body, compressed, status, bounds, maxBytes));
            // Posted to the application, which outlives the transport.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, answered, parsed] {
                    if (self)
                        self->answerParsed(answered, *parsed);
                },
                Qt::QueuedConnection);
        });
        // The reply stays alive here: answerParsed still uses it and deletes it afterwards.
        return;
    }
    m_soapResponse = fault;
    emit responseReady();
    emit responseReady(m_soapResponse);
    // This slot runs inside a signal about this very reply, so its deletion has to wait for the
    // event loop.
    reply->deleteLater();
}

QtSoapHttpTransport::ParsedAnswer QtSoapHttpTransport::parseAnswer(QByteArray body, bool compressed, int status,
                                                                   const XmlBounds& bounds, qint64 maxBytes)
{
    ParsedAnswer parsed;
    parsed.message.setFaultCode(QtSoapMessage::Client);
    if (compressed) {
        QByteArray inflated;
        QString why;
        // On failure the text stays empty, and tooLarge tells an answer that inflates past
        // maxBytes from damaged gzip data.
        if (!GzipDecoder::decompress(body, inflated, &why, maxBytes, &parsed.tooLarge)) {
            log()->warn("%1 invalid gzip answer: %2", QStringLiteral("QtSoapHttpTransport::readResponse"), why);
            parsed.message.setFaultString(parsed.tooLarge ? QStringLiteral("Answer too large")
                                                          : QStringLiteral("Invalid gzip answer"));
            return parsed;
        }
        body.swap(inflated);
    }
    parsed.message = QtSoapMessage();
    parsed.text = QString::fromUtf8(body);
    // A failed parse is only logged here: setContent has already made the message a Client fault,
    // and the text is still handed on.
    if (!parsed.message.setContent(body, bounds))
        log()->warn("%1 unreadable answer: %2", QStringLiteral("QtSoapHttpTransport::readResponse"),
                    parsed.message.faultString());
    // Other stands both for no fault and for an unknown fault code. A 500 with a normal response
    // element therefore becomes a Client fault, while a 500 whose fault says Server keeps that
    // code. A missing status reads as 0 and counts as an error too.
    if (status != 200 && status != 100 && parsed.message.faultCode() == QtSoapMessage::Other)
        parsed.message.setFaultCode(QtSoapMessage::Client);
    return parsed;
}

void QtSoapHttpTransport::answerParsed(QNetworkReply* reply, const ParsedAnswer& parsed)
{
    // If request B was sent while answer A was being parsed, this holds B. networkReply() then
    // gives A during the signals, so that slots see the reply they are told about, and B again at
    // the end. A null reply means it was deleted meanwhile; the parsed answer is still delivered.
    const QPointer<QObject> latest = m_networkRep;
    m_networkRep = reply;
    if (reply) {
        log()->info("%1 url: %2", QStringLiteral("QtSoapHttpTransport::readResponse"), reply->url().toString());
        if (parsed.tooLarge)
            reply->setProperty(TooLargeProperty, true);
    }
    m_responseText = parsed.text;
    m_soapResponse = parsed.message;
    emit responseReady();
    emit responseReady(m_soapResponse);
    if (reply)
        reply->deleteLater();
    // A request sent meanwhile stays the one on the wire.
    if (latest && latest != reply)
        m_networkRep = latest;
}
