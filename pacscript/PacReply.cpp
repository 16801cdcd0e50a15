/*
 * Turns a reply into one kind byte, followed for an answer by its UTF-8 text, and back again; kind
 * and text may have changed even when fromBytes returns false.
 */
#include "PacReply.h"

const QByteArray PacReply::ReadyLine = QByteArrayLiteral("ready\n");

QByteArray PacReply::toBytes() const
{
    switch (kind) {
    case Answer:
        return 'A' + text.toUtf8();
    case TooLong:
        return QByteArrayLiteral("L");
    case NoFunction:
        break;
    }
    return QByteArrayLiteral("N");
}

bool PacReply::fromBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > MaxBytes)
        return false;
    text.clear();
    switch (bytes.at(0)) {
    case 'A':
        kind = Answer;
        text = QString::fromUtf8(bytes.mid(1));
        // MaxBytes does not settle this: 40000 ASCII letters pass the size check and are refused
        // here.
        return text.size() <= MaxAnswerLength;
    case 'L':
        kind = TooLong;
        return bytes.size() == 1;
    case 'N':
        kind = NoFunction;
        return bytes.size() == 1;
    default:
        return false;
    }
}
