#pragma once

#include <QByteArray>
#include <QNetworkProxy>

#include <memory>

#include "core/HttpLimits.h"
#include "services/BufferedReply.h"

struct HttpTransfer;
struct TransferGroup;

// A reply of NetworkAccess: one HTTP exchange run by libcurl on a thread of
// its own, under HttpLimits. The caller's thread only ever sees capped
// headers and body bytes. Its read buffer size (setReadBufferSize) holds
// the transfer back until the body has been taken, as Qt's own replies do.
// Aborting it ends it at once on the caller's side; whatever its thread
// still brings is dropped. Header names are handed on in their usual
// spelling (HTTP names are case-blind); the body cap is the request's own
// (NetworkAccess::MaxBodyBytesAttribute) when it has one.
//
// The threads are a pool of a fixed size: a transfer beyond it, or beyond
// its group's share (a web page's, see group()), waits for a thread to
// come free, its time-out running meanwhile. One whose thread cannot be
// made at all fails alone, as a network error.
class CappedHttpReply : public BufferedReply
{
    Q_OBJECT

public:
    // Set (true) on a reply whose header lines or bytes passed the caps.
    static constexpr const char* HeadersTooLargeProperty = "zeltoHeadersTooLarge";

    CappedHttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                    const QByteArray& verb, const QByteArray& body, const QNetworkProxy& proxy,
                    const HttpLimits& limits, QObject* parent = nullptr,
                    std::shared_ptr<TransferGroup> group = {});
    ~CappedHttpReply() override;

    // A share of the threads: replies made with it run at most `atOnce` at
    // a time, the others waiting their turn in the order they were made.
    static std::shared_ptr<TransferGroup> group(int atOnce);

    void abort() override;
    void close() override;
    void ignoreSslErrors() override {}
    void setReadBufferSize(qint64 size) override;

protected:
    void bufferRead() override;
    void ended() override;

private slots:
    // Takes what the transfer thread has brought: headers, body, the end.
    void pull();

private:
    void deliverHeaders();

    std::shared_ptr<HttpTransfer> m_transfer;
    qint64 m_received = 0;
    bool m_headersDelivered = false;
};
