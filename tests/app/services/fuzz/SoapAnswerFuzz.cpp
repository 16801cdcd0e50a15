// libFuzzer target: the SOAP answer parser and the gzip decoder, as an
// answer from the network reaches them. The first byte chooses what the
// rest is: bit 0 an answer to inflate first; bit 1 a pattern that makes a
// large answer from a small input (see expand()), so that deep nesting is in
// reach whatever the input length limit.

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

#include "services/GzipDecoder.h"
#include "services/QtSoapMessage.h"

namespace {

// Reads every value the way the answer parsers do.
int walk(const QtSoapType& value, int depth)
{
    if (!value.isValid() || depth > 64)
        return 0;
    int n = 1;
    int number = 0;
    bool flag = false;
    value.toInt(number);
    value.toBool(flag);
    n += value.toString().size() > 0;
    for (int i = 0; i < value.count(); ++i)
        n += walk(value.at(i), depth + 1);
    n += value[QStringLiteral("standardResponse")][QStringLiteral("outputCode")].isValid();
    n += value.at(value.count()).isValid();
    return n;
}

// Two bytes of count n (little-endian), then parts separated by 0x01:
// A, B, C, D, E become A + n times B + C + n times D + E, for instance an
// envelope around n opening and n closing tags.
QByteArray expand(const QByteArray& pattern)
{
    if (pattern.size() < 2)
        return QByteArray();
    const int count = static_cast<unsigned char>(pattern[0]) | (static_cast<unsigned char>(pattern[1]) << 8);
    const QList<QByteArray> parts = pattern.mid(2).split('\x01');
    const auto part = [&parts](int i) { return i < parts.size() ? parts.at(i) : QByteArray(); };
    const QByteArray repeated = part(1).repeated(count) + part(2) + part(3).repeated(count);
    if (repeated.size() > (1 << 20))
        return QByteArray();
    return part(0) + repeated + part(4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    if (data[0] & 2) {
        body = expand(body);
    } else if (data[0] & 1) {
        QByteArray inflated;
        if (!GzipDecoder::decompress(body, inflated, nullptr, 1 << 20))
            return 0;
        body = inflated;
    }
    QtSoapMessage message;
    message.setContent(body);
    walk(message.method(), 0);
    walk(message.returnValue(), 0);
    message.isFault();
    message.faultString().size();
    return 0;
}
