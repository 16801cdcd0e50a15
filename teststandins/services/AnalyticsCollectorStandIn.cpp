/*
 * Takes an analytics post apart, keeps a record of it and answers by what it found. answer cuts
 * the form field into id, cipher and signature, has decryptEcb recover the text and parseItems
 * turn that into items, then stores the batch whether it was good or bad. The mutex guards the
 * batch list and the fixture folder, which other methods read or change; the id and the key are
 * const and need no lock.
 */
#include "AnalyticsCollectorStandIn.h"

#include <QCryptographicHash>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUrl>

#include <openssl/evp.h>

#include <memory>

#include "FixtureStore.h"
#include "HttpExchange.h"

namespace {

// Returns false and leaves plain untouched when the key is not 32 bytes, the cipher is empty, or
// OpenSSL refuses the data, for example because its length is no multiple of 16 or its padding is
// wrong.
bool decryptEcb(const QByteArray& key, const QByteArray& cipher, QByteArray& plain)
{
    if (key.size() != 32 || cipher.isEmpty())
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr,
                                   reinterpret_cast<const unsigned char*>(key.constData()), nullptr) != 1)
        return false;
    QByteArray buffer(cipher.size() + 32, '\0');
    int n = 0;
    int tail = 0;
    auto* out = reinterpret_cast<unsigned char*>(buffer.data());
    // The update holds back the last block until the final call has checked and removed the
    // padding. A 32-byte cipher of 20 bytes of text gives n = 16 and tail = 4.
    if (EVP_DecryptUpdate(ctx.get(), out, &n, reinterpret_cast<const unsigned char*>(cipher.constData()),
                          cipher.size()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), out + n, &tail) != 1)
        return false;
    buffer.truncate(n + tail);
    plain = buffer;
    return true;
}

// "data[0][cmd]=1&data[0][dev]=...&data[1][cmd]=2&..." -> items by index.
QList<QMap<QString, QString>> parseItems(const QByteArray& text)
{
    // The dot also matches line breaks, so a value may span lines. Pairs of another shape are
    // skipped.
    static const QRegularExpression field(QStringLiteral("^data\\[(\\d+)\\]\\[([a-z]+)\\]=(.*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QMap<int, QMap<QString, QString>> byIndex;
    for (const QByteArray& pair : text.split('&')) {
        const QRegularExpressionMatch match = field.match(QString::fromLatin1(pair));
        if (match.hasMatch())
            byIndex[match.captured(1).toInt()][match.captured(2)] = match.captured(3);
    }
    // The map sorts by index and gaps close up: indexes 2 and 0 give a list of two, with 0 first.
    return byIndex.values();
}

}  // namespace

// With a key that is not 32 bytes long, every post is answered with 400.
AnalyticsCollectorStandIn::AnalyticsCollectorStandIn(const QByteArray& applicationId, const QByteArray& key)
    : m_applicationId(applicationId), m_key(key)
{
}

bool AnalyticsCollectorStandIn::handles(const HttpRequest& request) const
{
    return request.path == "/capture_004";
}

void AnalyticsCollectorStandIn::setFixtureFolder(const QString& folder)
{
    QMutexLocker lock(&m_mutex);
    m_fixtureFolder = folder;
}

QList<AnalyticsCollectorStandIn::Batch> AnalyticsCollectorStandIn::batches() const
{
    QMutexLocker lock(&m_mutex);
    return m_batches;
}

void AnalyticsCollectorStandIn::answer(const HttpRequest& request, const Behaviour&, HttpResponse& response,
                                       RecordedRequest&)
{
    Batch batch;
    const bool isForm = request.method == "POST" && request.body.startsWith("data=")
                        && request.header("Content-Type").startsWith("application/x-www-form-urlencoded");
    const QByteArray field = QByteArray::fromPercentEncoding(request.body.mid(5));
    // The id and the 32 hex digits of the MD5 must fit, or the cipher length below would be
    // negative. A 10-character id in a field of 100 leaves 58 for the cipher.
    if (isForm && field.size() >= m_applicationId.size() + 32) {
        batch.applicationId = field.left(m_applicationId.size());
        const QByteArray cipherHex = field.mid(m_applicationId.size(), field.size() - m_applicationId.size() - 32);
        const QByteArray signature = field.right(32);
        // The hash covers the hex text of the cipher, not its decoded bytes, and toHex gives
        // lower-case digits, so an upper-case signature does not match.
        batch.signatureValid = batch.applicationId == m_applicationId
                               && QCryptographicHash::hash(batch.applicationId + cipherHex, QCryptographicHash::Md5)
                                          .toHex() == signature;
        // Runs even after a bad signature, so the record shows both results separately.
        batch.decrypted = decryptEcb(m_key, QByteArray::fromHex(cipherHex), batch.plain);
        if (batch.decrypted)
            batch.items = parseItems(batch.plain);
    }
    QString folder;
    {
        QMutexLocker lock(&m_mutex);
        m_batches.append(batch);
        folder = m_fixtureFolder;
    }
    // A post that is no form or is too short also ends here, because its flags kept their false
    // defaults.
    if (!batch.signatureValid || !batch.decrypted || batch.items.isEmpty()) {
        response.status = 400;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
        response.body = "bad batch";
        return;
    }
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    response.body = FixtureStore::read(QStringLiteral("analytics/ok.txt"), folder);
}
