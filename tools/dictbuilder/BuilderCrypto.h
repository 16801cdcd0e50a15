#pragma once

#include <string>

// The ciphers and digests the builder writes with. They come from OpenSSL,
// not from the engine, so that a fault shared by writer and reader cannot
// pass the tests.
class BuilderCrypto
{
public:
    // The key text as the engine uses it: its first 32 bytes, padded with
    // blanks when shorter.
    static std::string paddedKey(const std::string& key);

    // AES-256 with PKCS#7 padding and a zero initialisation vector (CBC), or
    // ECB. `key` is a key text (see paddedKey).
    static std::string encryptCbc(const std::string& plain, const std::string& key);
    static std::string encryptEcb(const std::string& plain, const std::string& key);

    // Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
    static std::string base64(const std::string& bytes);

    // 32 lower-case hexadecimal digits.
    static std::string md5Hex(const std::string& bytes);
};
