/*
 * Decodes the answer's bytes into text and cuts that text into word and context.
 */
#include "capture/CaptureAnswer.h"

#include <QByteArray>
#include <QString>

QString captureAnswerText(const QByteArray& data)
{
    const int units = data.size() / 2;
    QString text;
    text.reserve(units);
    for (int i = 0; i < units; ++i) {
        // The low byte comes first: 0x41 0x04 gives 0x0441. The uchar casts stop bytes from 0x80
        // up from being sign-extended.
        const ushort unit = static_cast<ushort>(static_cast<uchar>(data.at(2 * i))
                                                | (static_cast<uchar>(data.at(2 * i + 1)) << 8));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

void splitCaptureAnswer(const QString& text, QString& word, QString& context)
{
    const int separator = text.indexOf(QLatin1Char(';'));
    if (separator < 0) {
        word = text;
        context.clear();
        return;
    }
    // "a;b;c" gives "a" and "b;c".
    word = text.left(separator);
    context = text.mid(separator + 1);
}
