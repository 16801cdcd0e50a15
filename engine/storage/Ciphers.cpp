/*
 * Turns text into Base64 ciphertext and back, and hashes bytes to hexadecimal. The Cbc and Ecb
 * functions each build a strategy for the call and pass it to two shared routines, which pad the
 * key, size the buffers and convert the Base64. Standard exceptions raised in their work go to
 * setLastException, and the caller sees an empty output and 0.
 */
#include "Ciphers.h"

#include "AES256CBCStrategy.h"
#include "AES256ECBStrategy.h"
#include "Base64.h"
#include "CAes256.h"
#include "CipherStrategy.h"
#include "LastError.h"
#include "MD5.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

std::size_t encryptToBase64(const std::string& plain, std::string& output, const std::string& key,
                            CipherStrategy& strategy)
{
    // plain and key must not be the same string as output, which is emptied before they are read.
    output.clear();
    try {
        // Padding adds at most 16 bytes, so two extra blocks are more than enough.
        std::vector<unsigned char> buffer(plain.size() + 2 * CAes256::kBlockSize);
        const std::size_t n = strategy.encrypt(
            padKeyTo32(key), reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
            buffer.data());
        if (n > 0)
            output = base64Encode(n, buffer.data());
    } catch (const std::exception& e) {
        setLastException(e);
    }
    // Reset on success and failure alike, even after setLastException above.
    LastError::instance().pending = false;
    return output.size();
}

std::size_t decryptFromBase64(const std::string& text, const std::string& key,
                              std::string& output, CipherStrategy& strategy)
{
    // Cleared first, so that a failure never passes for the caller's old text.
    output.clear();
    try {
        std::vector<unsigned char> decoded(base64DecodeBound(text.size()));
        const std::size_t n = base64Decode(decoded.data(), text);
        // Also catches the 0 that base64Decode returns for damaged text.
        if (n >= CAes256::kBlockSize) {
            // Bytes after the last whole block are dropped: 35 become 32.
            const std::size_t whole = n - n % CAes256::kBlockSize;
            std::vector<unsigned char> plain(whole);
            const std::size_t m = strategy.decrypt(padKeyTo32(key), decoded.data(), whole,
                                                   plain.data());
            if (m > 0) {
                // The search stops at m, because plain may still hold padding bytes after the
                // text.
                const auto end = std::find(plain.begin(), plain.begin() + m, '\0');
                output.assign(plain.begin(), end);
            }
        }
    } catch (const std::exception& e) {
        setLastException(e);
    }
    LastError::instance().pending = false;
    return output.size();
}

std::size_t encryptCbc(const std::string& plain, const std::string& key, std::string& output)
{
    AES256CBCStrategy strategy;
    return encryptToBase64(plain, output, key, strategy);
}

std::size_t decryptCbc(const std::string& text, const std::string& key, std::string& output)
{
    AES256CBCStrategy strategy;
    return decryptFromBase64(text, key, output, strategy);
}

std::size_t encryptEcb(const std::string& plain, const std::string& key, std::string& output)
{
    AES256ECBStrategy strategy;
    return encryptToBase64(plain, output, key, strategy);
}

std::size_t decryptEcb(const std::string& text, const std::string& key, std::string& output)
{
    AES256ECBStrategy strategy;
    return decryptFromBase64(text, key, output, strategy);
}

std::string md5Hex(const void* bytes, std::size_t length)
{
    MD5 md5;
    md5.update(bytes, length);
    // The digest is read only after this call.
    md5.finalize();
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    for (int i = 0; i < 16; ++i) {
        // High half first: the byte 0x4f gives "4f".
        hex += digits[md5.digest()[i] >> 4];
        hex += digits[md5.digest()[i] & 0x0f];
    }
    return hex;
}
