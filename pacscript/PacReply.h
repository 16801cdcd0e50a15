#pragma once

#include <QByteArray>
#include <QString>

// What the PAC program writes back on its standard output, after the line
// "ready" that it writes when the script starts to run.
class PacReply
{
public:
    enum Kind {
        Answer,     // the text FindProxyForURL answered (or threw)
        NoFunction, // no FindProxyForURL function, or nothing to convert
        TooLong     // an answer longer than any proxy list, not copied
    };

    // Longer answers are no proxy lists: a hundred proxies of some 270
    // characters ("PROXY ", a host name of up to 253, a port) fit.
    static constexpr int MaxAnswerLength = 32768;
    // The most bytes a reply can take: its kind and the longest answer as
    // UTF-8.
    static constexpr int MaxBytes = 1 + 3 * MaxAnswerLength;
    static const QByteArray ReadyLine;
    // The most the PAC program writes on its standard error in one run
    // (what the script gives debug()); the application passes on no more.
    static constexpr int MaxDebugBytes = 16384;

    Kind kind = NoFunction;
    QString text;

    QByteArray toBytes() const;
    // False when the bytes are no reply.
    bool fromBytes(const QByteArray& bytes);
};
