/*
 * Seals texts under a key made of a random prefix and a fixed part, and opens them again after
 * checking their digest. sealMessage appends the MD5 hex to the text, encrypts both through
 * encryptAes256 and puts the prefix in front; openMessage takes the same steps backwards. The
 * fixed part is shared state: a text opens only with the part it was sealed with.
 */
#include "core/MessageCipher.h"

#include "log/AppLog.h"
#include "ZeltoKeys.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr int kPrefixLength = 13;
constexpr int kKeyLength = 32;
constexpr int kBlockLength = 16;
constexpr int kDigestHexLength = 32;
constexpr char kPrefixAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A function-local static, built on the first call and handed out by reference, so that
// cipherKeyPart() and setCipherKeyPart() work on the same bytes.
QByteArray& keyPartStorage()
{
    static QByteArray part(ZeltoKeys::kTextCipherKeyPart);
    return part;
}

void logWarning(const char* text) { AppLog::instance()->system()->warn(text); }
void logError(const char* text) { AppLog::instance()->system()->error(text); }

QByteArray md5Hex(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// One pass of AES-256-ECB over whole blocks; padding is handled by the callers
// so that they can report exactly what is wrong with a text.
bool aes256Ecb(bool encrypt, const QByteArray& key, const QByteArray& in, QByteArray& out)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    // ECB takes no IV, hence the null pointer. OpenSSL's own padding is turned off, so the input
    // must be whole blocks or EVP_CipherFinal_ex fails.
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr,
                             reinterpret_cast<const unsigned char*>(key.constData()), nullptr,
                             encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
        logError("AES-256 cipher could not be set up");
        return false;
    }
    // EVP_CipherUpdate may ask for up to one block more than the input, hence the extra 16 bytes;
    // truncate() then cuts the buffer to what was written.
    QByteArray result(in.size() + kBlockLength, '\0');
    int written = 0;
    int finalWritten = 0;
    auto* dst = reinterpret_cast<unsigned char*>(result.data());
    if (EVP_CipherUpdate(ctx.get(), dst, &written,
                         reinterpret_cast<const unsigned char*>(in.constData()), in.size()) != 1
        || EVP_CipherFinal_ex(ctx.get(), dst + written, &finalWritten) != 1) {
        logError("AES-256 cipher failed");
        return false;
    }
    result.truncate(written + finalWritten);
    out = result;
    return true;
}

} // namespace

QByteArray cipherKeyPart()
{
    return keyPartStorage();
}

bool setCipherKeyPart(const QByteArray& part)
{
    // Only 32 - 13 = 19 bytes pass, since encryptAes256 and decryptAes256 refuse any other key
    // length.
    if (part.size() != kKeyLength - kPrefixLength)
        return false;
    keyPartStorage() = part;
    return true;
}

bool encryptAes256(const QByteArray& plain, const QByteArray& key, QByteArray& cipher)
{
    if (key.size() != kKeyLength) {
        logError("Invalid key length");
        return false;
    }
    // A whole number of blocks still gets a full block of padding, so that the last byte tells how
    // much to remove: 20 bytes get 12 more, 32 bytes get 16.
    const int padding = kBlockLength - plain.size() % kBlockLength;
    QByteArray padded = plain;
    padded.append(padding, static_cast<char>(padding));
    return aes256Ecb(true, key, padded, cipher);
}

bool decryptAes256(const QByteArray& cipher, const QByteArray& key, QByteArray& plain)
{
    if (key.size() != kKeyLength) {
        logError("Invalid key length");
        return false;
    }
    if (cipher.isEmpty() || cipher.size() % kBlockLength != 0) {
        logWarning("Invalid cipherText length");
        return false;
    }
    QByteArray data;
    if (!aes256Ecb(false, key, cipher, data))
        return false;
    const int padding = static_cast<unsigned char>(data.at(data.size() - 1));
    if (padding < 1 || padding > kBlockLength) {
        logError("Invalid padding byte at cipherText");
        return false;
    }
    // Checks the last byte, then drops it, once for each padding byte. The data is at least one
    // block long and padding at most 16, so the bytes can't run out.
    for (int i = 0; i < padding; ++i) {
        if (static_cast<unsigned char>(data.at(data.size() - 1)) != padding) {
            logError("Invalid padding at cipherText");
            return false;
        }
        data.chop(1);
    }
    plain = data;
    return true;
}

bool encryptAes256Hex(const QByteArray& plain, QByteArray& hexCipher, const QByteArray& key)
{
    QByteArray cipher;
    if (!encryptAes256(plain, key, cipher))
        return false;
    hexCipher = cipher.toHex();
    return true;
}

bool sealMessage(const QByteArray& plain, QByteArray& sealed)
{
    // The prefix completes the key, so it must not be predictable.
    QRandomGenerator* random = QRandomGenerator::system();
    QByteArray prefix(kPrefixLength, '\0');
    for (int i = 0; i < kPrefixLength; ++i)
        prefix[i] = kPrefixAlphabet[random->bounded(62)];

    QByteArray cipher;
    // Three bytes of text plus 32 digest characters make 35, padded to 48; Base64 turns these into
    // 64 characters, and the prefix brings the sealed text to 77.
    if (!encryptAes256(plain + md5Hex(plain), prefix + cipherKeyPart(), cipher))
        return false;
    sealed = prefix + cipher.toBase64();
    return true;
}

bool openMessage(const QByteArray& sealed, QByteArray& plain)
{
    // A text of just the 13 prefix characters passes here and is refused by decryptAes256, because
    // its cipher part is empty.
    if (sealed.size() < kPrefixLength) {
        logWarning("Invalid cipherText length");
        return false;
    }
    const QByteArray key = sealed.left(kPrefixLength) + cipherKeyPart();
    // The default decoder skips every character outside the Base64 alphabet,
    // so line breaks or blanks inside the body do no harm.
    const QByteArray cipher = QByteArray::fromBase64(sealed.mid(kPrefixLength));
    QByteArray data;
    if (!decryptAes256(cipher, key, data))
        return false;
    if (data.size() < kDigestHexLength) {
        logError("Invalid plainText length");
        return false;
    }
    const QByteArray text = data.left(data.size() - kDigestHexLength);
    if (md5Hex(text) != data.right(kDigestHexLength)) {
        logError("Plain text hash does not match");
        return false;
    }
    plain = text;
    return true;
}
