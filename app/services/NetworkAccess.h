#pragma once

#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <memory>

#include "core/HttpLimits.h"

struct TransferGroup;

// The program's one way to HTTP and HTTPS: every manager of the program is
// one of these. Requests are carried by libcurl on a thread of their own,
// so that nothing of an answer (its header lines, its framing, its body) is
// handled on the caller's thread before it has passed the caps: header
// lines and bytes, body bytes, the time-out. Answers are never inflated
// here: a request that sets no Accept-Encoding asks for "identity", and an
// answer in an encoding it did not ask for is refused. A caller that asks
// for gzip inflates the body itself (GzipDecoder, with its cap).
//
// The proxy is the manager's own or, by default, the application proxy
// (ProxyManager); certificates are always checked, against the system's
// authorities and the developer's test authority (DeveloperCa). Other
// schemes (file:) are Qt's own.
class NetworkAccess : public QNetworkAccessManager
{
    Q_OBJECT

public:
    // Request attributes: a longer (or shorter) time-out in ms than the
    // default, for downloads that may take long.
    static constexpr QNetworkRequest::Attribute TimeoutAttribute =
        static_cast<QNetworkRequest::Attribute>(QNetworkRequest::User + 71);
    // The most body bytes the caller takes (a qint64), in place of the
    // default of HttpLimits: fixed with the request, so that an announced
    // length above it is refused at the headers, before any body.
    // ReplyBodyReader::get and post set it.
    static constexpr QNetworkRequest::Attribute MaxBodyBytesAttribute =
        static_cast<QNetworkRequest::Attribute>(QNetworkRequest::User + 72);

    explicit NetworkAccess(QObject* parent = nullptr);
    ~NetworkAccess() override;

    // At most `atOnce` HTTP transfers of this manager run at a time; the
    // others wait their turn (their time-outs running). By default only the
    // bound on all transfers of the process holds (CappedHttpReply).
    void setTransfersAtOnce(int atOnce);

    // The caps of every request; tests lower them.
    static HttpLimits defaultLimits();
    static void setDefaultLimits(const HttpLimits& limits);

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    std::shared_ptr<TransferGroup> m_transfers;
};
