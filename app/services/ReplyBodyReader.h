#pragma once

#include <QByteArray>
#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// Takes a reply's body out of the reply as it arrives, into a buffer of its
// own, and aborts the reply once the body passes a cap (or its announced
// length does). The reply's read buffer is kept small, so that Qt's network
// thread stops reading the socket until the body has been taken: what a
// reply costs stays near the cap whatever its framing. Its progress signals
// are no bound: for a chunked body they lag far behind what that thread
// has buffered.
//
// The reader is a child of its reply and goes with it. Send the request
// through get() or post(), which fix the cap before the transfer starts.
class ReplyBodyReader : public QObject
{
    Q_OBJECT

public:
    // What Qt may hold of a reply's body beyond what has been taken.
    static constexpr qint64 ReadBufferBytes = 64 * 1024;
    // Set (true) on a reply refused for its size.
    static constexpr const char* TooLargeProperty = "zeltoAnswerTooLarge";

    // Sends the request with its body cap fixed before the transfer starts
    // (NetworkAccess::MaxBodyBytesAttribute) and attaches a reader.
    static QNetworkReply* get(QNetworkAccessManager* manager, QNetworkRequest request, qint64 maxBytes);
    static QNetworkReply* post(QNetworkAccessManager* manager, QNetworkRequest request, const QByteArray& body,
                               qint64 maxBytes);
    // A reader for a reply already sent; its request should carry the cap
    // (get and post do that).
    static ReplyBodyReader* attach(QNetworkReply* reply, qint64 maxBytes);

    // Whether the reply was aborted for its size.
    static bool isTooLarge(const QNetworkReply* reply);
    // The whole body of a finished reply: what the reader took and what the
    // reply still holds; empty for a reply refused for its size. A reply
    // without a reader is read as it is.
    static QByteArray takeBody(QNetworkReply* reply);

private:
    ReplyBodyReader(QNetworkReply* reply, qint64 maxBytes);
    // Takes what has arrived; aborts the reply past the cap.
    void take();
    void checkAnnouncedLength();
    void refuse();

    QNetworkReply* m_reply;
    qint64 m_maxBytes;
    QByteArray m_body;
};
