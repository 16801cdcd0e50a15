// libFuzzer target: the SOAP answer parser and the gzip decoder, as an
// answer from the network reaches them. The first byte chooses whether the
// rest is inflated first.

#include <QByteArray>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    if (data[0] & 1) {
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
