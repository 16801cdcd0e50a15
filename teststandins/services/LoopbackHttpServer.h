#pragma once

#include <QList>
#include <QString>

class QSslCertificate;
class QSslKey;

#include <memory>

#include "HttpExchange.h"

class StandInService;

// A small HTTP/1.1 server on 127.0.0.1 that runs on a thread of its own and
// hands each request to the first of its services that claims it. It keeps
// every request it received and applies the behaviour knobs (delays,
// silence, closed connections, status codes, gzip variants) around the
// service's answer. Requests nobody claims get 404.
//
// With useTls() it speaks HTTPS instead, with the certificate given (see
// StandInCertificates for one made per run).
//
// Start it on port 0 in tests (the system picks a free port) or on a fixed
// port in the stand-in program. Every public call is thread-safe.
class LoopbackHttpServer
{
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Before start().
    void addService(std::shared_ptr<StandInService> service);
    void useTls(const QSslCertificate& certificate, const QSslKey& key);

    // Listens and returns once the socket is bound; false when it cannot be.
    bool start(quint16 port = 0);
    void stop();
    quint16 port() const;
    // "127.0.0.1:<port>", the form the client's host setting takes.
    QString hostAndPort() const;

    // The behaviour of requests when no queued one is left.
    void setDefaultBehaviour(const Behaviour& behaviour);
    // Applies to the next request that arrives (one each, first in, first out).
    void queueBehaviour(const Behaviour& behaviour);
    void clearBehaviours();

    QList<RecordedRequest> requests() const;
    int requestCount() const;
    void clearRequests();
    // Waits (without an event loop of the caller) until at least `count`
    // requests have arrived; false after `timeoutMs`.
    bool waitForRequests(int count, int timeoutMs) const;
    // Connections accepted so far.
    int connectionCount() const;
    // Connections accepted and not yet closed.
    int openConnectionCount() const;
    // Body bytes the endless answers have handed to their sockets so far.
    qint64 endlessBytesSent() const;
    // Endless answers stop by themselves (closing their connection) once
    // they have sent this many body bytes in all, so that a client that
    // never stops reading cannot keep the server busy for ever. 1 GiB by
    // default.
    void setEndlessLimitBytes(qint64 bytes);
    // The most requests that were ever waiting for their answer at once.
    int maxRequestsInFlight() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};
