/*
 * Encrypts, encodes and hashes byte strings through OpenSSL's EVP functions. Both cipher methods
 * share one helper, which brings the key text to 32 bytes and varies only in the EVP cipher it is
 * handed. The ciphertext is raw bytes held in a std::string, so it has to pass through base64()
 * before it can stand in a text file. A failure in a cipher or digest call surfaces as
 * std::runtime_error.
 */
#include "BuilderCrypto.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

std::string encrypt(const std::string& plain, const std::string& key, const EVP_CIPHER* cipher)
{
    const std::string k = BuilderCrypto::paddedKey(key);
    const unsigned char iv[16] = {0};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // Padding adds 1 to 16 bytes, so 32 spare ones suffice: 16 bytes of text become 32, and empty
    // text becomes 16.
    std::vector<unsigned char> out(plain.size() + 32);
    int n = 0;
    int tail = 0;
    if (!ctx
        || EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(k.data()), iv) != 1
        || EVP_EncryptUpdate(ctx.get(), out.data(), &n, reinterpret_cast<const unsigned char*>(plain.data()),
                             static_cast<int>(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), out.data() + n, &tail) != 1) {
        throw std::runtime_error("OpenSSL encryption failed");
    }
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n + tail));
}

}  // namespace

std::string BuilderCrypto::paddedKey(const std::string& key)
{
    std::string k = key.substr(0, 32);
    // AES-256 reads exactly 32 key bytes through a bare pointer, so the string must never be
    // shorter.
    k.resize(32, ' ');
    return k;
}

std::string BuilderCrypto::encryptCbc(const std::string& plain, const std::string& key)
{
    return encrypt(plain, key, EVP_aes_256_cbc());
}

std::string BuilderCrypto::encryptEcb(const std::string& plain, const std::string& key)
{
    return encrypt(plain, key, EVP_aes_256_ecb());
}

std::string BuilderCrypto::base64(const std::string& bytes)
{
    // Four characters per started group of three bytes, plus the NUL that EVP_EncodeBlock appends:
    // 4 bytes need 4 * 2 + 1 = 9. The returned count leaves the NUL out.
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n));
}

std::string BuilderCrypto::md5Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("OpenSSL digest failed");
    }
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 0x0F]);
    }
    return text;
}
