#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "core/XmlUtils.h"
#include "services/QtSoapMessage.h"
#include "services/ReplyBodyReader.h"

class QNetworkAccessManager;
class QNetworkReply;

// Carries one SOAP call at a time over HTTP: posts the message to a service
// path on the configured host, asks for gzip answers and inflates them,
// keeps the text of the last accepted answer and hands the parsed message
// to the client through responseReady. An answer is inflated and parsed on
// a thread of the pool, so responseReady comes through the event loop,
// never from within the reply's own signals. GUI thread only.
class QtSoapHttpTransport : public QObject
{
    Q_OBJECT

public:
    // Set (true) on a reply whose answer was refused for its size: the
    // answer, plain or compressed, or its inflated text was larger than
    // the cap.
    static constexpr const char* TooLargeProperty = ReplyBodyReader::TooLargeProperty;
    // Set (true) on a reply that ended before the length it announced had
    // come: Qt may end such a reply without an error when its connection
    // closes.
    static constexpr const char* CutShortProperty = "zeltoAnswerCutShort";

    // Whether `received` bytes fall short of the length the reply announced.
    static bool isCutShort(const QNetworkReply* reply, qint64 received);

    explicit QtSoapHttpTransport(QObject* parent = nullptr);
    ~QtSoapHttpTransport() override;

    // Port 0: 443 for https, 80 for http.
    void setHost(const QString& host, bool secure = false, int port = 0);
    void setAction(const QString& action);
    void submitRequest(const QtSoapMessage& message, const QString& path);

    QNetworkReply* networkReply() const;
    // The body of the last accepted answer, inflated and decoded as UTF-8.
    QString getResponseText() const { return m_responseText; }
    // Largest answer accepted, as received and once inflated; tests lower it.
    void setMaxInflatedBytes(qint64 bytes) { m_maxInflatedBytes = bytes; }

signals:
    void responseReady();
    void responseReady(const QtSoapMessage& message);

private slots:
    void readResponse(QNetworkReply* reply);

private:
    struct ParsedAnswer {
        QtSoapMessage message;
        QString text;
        bool tooLarge = false;
    };
    // Off the GUI thread: inflates (when compressed) and parses one answer.
    static ParsedAnswer parseAnswer(QByteArray body, bool compressed, int status, const XmlBounds& bounds,
                                    qint64 maxBytes);
    void answerParsed(QNetworkReply* reply, const ParsedAnswer& parsed);

    QNetworkAccessManager* m_networkMgr;
    QPointer<QObject> m_networkRep;  // a QNetworkReply
    QUrl m_url;
    QString m_soapAction;
    QtSoapMessage m_soapResponse;
    QString m_responseText;
    qint64 m_maxInflatedBytes;
};
