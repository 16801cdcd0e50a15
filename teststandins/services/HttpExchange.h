#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <optional>

// The value types that a stand-in server and its services pass around.

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as it came off the socket.
struct HttpRequest {
    QByteArray method;
    QByteArray target;  // path and query as sent
    QByteArray path;
    QByteArray query;
    HttpHeaders headers;
    QByteArray body;

    // The first header of that name, compared without regard to case.
    QByteArray header(const QByteArray& name) const;
};

// What a service answers; the server adds Content-Length and Connection.
struct HttpResponse {
    int status = 200;
    HttpHeaders headers;
    QByteArray body;
    // Set by the server from the behaviour: header names go out lower case.
    bool lowerCaseNames = false;
};

// How the server treats one request. Tests queue these to make a service
// misbehave on a given request; the default one answers normally.
struct Behaviour {
    enum Action {
        Answer,   // answer (after delayMs)
        Silence,  // never answer; the connection stays open
        Close,         // close the connection without answering (an HTTP
                       // client may send the request again on its own)
        CloseMidAnswer,  // send the start of an answer, then close
        EndlessChunked,  // a chunked answer that never ends: the service's
                         // body, then that body again and again, as fast as
                         // the client takes it, until the client closes the
                         // connection (never compressed)
        // The next three are written as literal bytes, whatever the request
        // asked for, and the connection is closed after them.
        HeaderFlood,     // a 200 whose head has floodLines header lines
                         // (each "X-Flood-<n>: <n>"), then the service's body
        GzipBomb,        // a 200 with Content-Length and Content-Encoding:
                         // gzip: bombBytes of zeros, compressed (about a
                         // thousandth of that)
        HugeChunkSize    // a chunked 200 whose first chunk announces
                         // ffffffffffffffff bytes, followed by the body
    };
    enum Gzip {
        GzipIfAsked,    // gzip when the request accepts it
        GzipOff,        // never
        GzipAlways,     // even when not asked
        GzipCorrupt,    // compressed, then bytes of the deflate data flipped
        GzipTruncated,  // compressed, then cut in the middle
        GzipLyingSize   // compressed, with claimedSize in the size field
    };

    Action action = Answer;
    int delayMs = 0;
    int httpStatus = 0;      // 0: the service's own status
    QByteArray location;     // Location header (with a 3xx status)
    Gzip gzip = GzipIfAsked;
    quint32 claimedSize = 0xFFFFFFFFu;
    QByteArray body;         // when set, replaces the service's body
    int floodLines = 100000;              // HeaderFlood
    // Header names written in lower case, as HTTP/2 front ends pass them on.
    bool lowerCaseHeaderNames = false;
    // When set, the answer names this Content-Encoding, its body untouched.
    QByteArray contentEncoding;
    qint64 bombBytes = 1024LL * 1024 * 1024;  // GzipBomb

    // The web service only.
    QString fixture;                 // answer from this fixture instead
    std::optional<int> outputCode;   // this outputCode instead of the service's
    bool soapFault = false;          // answer a SOAP fault (with status 500)
    bool expireSession = false;      // treat the request's session as expired
};

// Every request the server received, in arrival order.
struct RecordedRequest {
    QByteArray method;
    QByteArray path;
    QByteArray query;
    HttpHeaders headers;
    QByteArray body;
    qint64 receivedMs = 0;   // on the server's monotonic clock
    qint64 serviceMicros = 0;  // time the service took to make its answer

    // The web service fills these from the SOAP envelope.
    QString soapMethod;
    QString soapNamespace;
    // Argument name -> text for simple values, QStringList for arrays of
    // simple values, QVariantMap for structs, QVariantList of maps for
    // arrays of structs.
    QVariantMap soapArguments;
    // Tokens of the request as the stand-in opened them (argument name ->
    // plain text); a token that did not open is absent.
    QVariantMap openedTokens;

    QByteArray header(const QByteArray& name) const;
};
