#pragma once

#include <cstddef>
#include <string>

class CAes256;

// Text key to cipher key: blanks appended up to 32 characters; longer keys
// are copied unchanged and the cipher uses their first 32 bytes.
std::string padKeyTo32(const std::string& key);

// Chooses the block-cipher mode for the text wrappers. Keys are text; only
// their first 32 bytes count, shorter keys are padded with blanks.
class CipherStrategy
{
public:
    CipherStrategy();
    virtual ~CipherStrategy();
    CipherStrategy(const CipherStrategy&) = delete;
    CipherStrategy& operator=(const CipherStrategy&) = delete;

    // output must hold length + 16 bytes; returns the ciphertext length.
    virtual std::size_t encrypt(const std::string& key, const unsigned char* input,
                                std::size_t length, unsigned char* output) = 0;
    // output must hold length bytes; returns the plaintext length, 0 on failure.
    virtual std::size_t decrypt(const std::string& key, const unsigned char* input,
                                std::size_t length, unsigned char* output) = 0;

protected:
    // The cipher with key set.
    CAes256& keyedCipher(const std::string& key);

private:
    CAes256* m_cipher;
};
