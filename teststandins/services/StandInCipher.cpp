/*
 * Seals bytes into a printable string and opens it again. seal() makes a random prefix, joins it
 * with m_keyPart into the AES key and encrypts the plain bytes together with their digest. open()
 * takes the prefix off the front, rebuilds the same key and checks the digest. Neither changes the
 * object.
 */
#include "StandInCipher.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <openssl/evp.h>

#include <memory>

#include "ZeltoKeys.h"

namespace {

const int kPrefix = 13;

bool aes(bool encrypt, const QByteArray& key, const QByteArray& in, QByteArray& out)
{
    // The 13-character prefix and a 19-byte key part make 32. A key part of another length fails
    // here, and seal() then returns an empty array.
    if (key.size() != 32)
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr,
                                  reinterpret_cast<const unsigned char*>(key.constData()), nullptr, encrypt) != 1)
        return false;
    // Padding adds at most one 16-byte block, so 32 spare bytes are enough.
    QByteArray buffer(in.size() + 32, '\0');
    int n = 0;
    int tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(buffer.data());
    if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(in.constData()), in.size()) != 1
        || EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1)
        return false;
    buffer.truncate(n + tail);
    out = buffer;
    return true;
}

}  // namespace

StandInCipher::StandInCipher() : m_keyPart(ZeltoKeys::kTextCipherKeyPart)
{
}

StandInCipher::StandInCipher(const QByteArray& keyPart) : m_keyPart(keyPart)
{
}

QByteArray StandInCipher::seal(const QByteArray& plain) const
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray prefix;
    for (int i = 0; i < kPrefix; ++i)
        prefix.append(alphabet[QRandomGenerator::global()->bounded(62)]);
    QByteArray cipher;
    const QByteArray digest = QCryptographicHash::hash(plain, QCryptographicHash::Md5).toHex();
    // Ten plain bytes and 32 of digest make 42, padded to 48; Base64 turns those into 64
    // characters, 77 with the prefix.
    if (!aes(true, prefix + m_keyPart, plain + digest, cipher))
        return QByteArray();
    return prefix + cipher.toBase64();
}

bool StandInCipher::open(const QByteArray& sealed, QByteArray& plain) const
{
    if (sealed.size() < kPrefix)
        return false;
    QByteArray data;
    const QByteArray cipher = QByteArray::fromBase64(sealed.mid(kPrefix), QByteArray::AbortOnBase64DecodingErrors);
    // A wrong key mostly fails on the padding already; the digest below catches the rest. `plain`
    // is written only on success.
    if (cipher.isEmpty() || !aes(false, sealed.left(kPrefix) + m_keyPart, cipher, data) || data.size() < 32)
        return false;
    const QByteArray text = data.left(data.size() - 32);
    if (QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex() != data.right(32))
        return false;
    plain = text;
    return true;
}
