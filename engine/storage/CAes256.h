#pragma once

#include <cstddef>
#include <cstdint>

// AES-256 block cipher in ECB or CBC mode with PKCS#7 padding. CBC starts
// every call from an all-zero initialisation vector.
class CAes256
{
public:
    enum Mode { ECB = 0, CBC = 1 };
    static constexpr std::size_t kKeyLength = 32;
    static constexpr std::size_t kBlockSize = 16;
    static constexpr int kRounds = 14;

    CAes256();
    virtual ~CAes256();

    // key: kKeyLength bytes.
    void setKey(const unsigned char* key);

    // Pads and enciphers length bytes; out must hold length + 16 bytes.
    // Returns 16 * (length / 16 + 1), or 0 without a key or for an unknown mode.
    std::size_t encrypt(const unsigned char* in, unsigned char* out, std::size_t length, int mode);

    // Deciphers the whole blocks of length bytes and checks the padding;
    // out must hold 16 * (length / 16) bytes. Returns the plaintext length,
    // or 0 for less than one block, a bad padding, no key or an unknown mode.
    std::size_t decrypt(const unsigned char* in, unsigned char* out, std::size_t length, int mode);

private:
    void encryptBlock(const unsigned char* in, unsigned char* out) const;
    void decryptBlock(const unsigned char* in, unsigned char* out) const;

    bool m_keySet = false;
    std::uint32_t m_encryptKeys[4 * (kRounds + 1)];
    std::uint32_t m_decryptKeys[4 * (kRounds + 1)];
};
