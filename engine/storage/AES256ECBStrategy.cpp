/*
 * Enciphers and deciphers in ECB mode: the key is set afresh on each call, and every 16-byte block
 * is handled on its own, with nothing carried to the next.
 */
#include "AES256ECBStrategy.h"

#include "CAes256.h"

std::size_t AES256ECBStrategy::encrypt(const std::string& key, const unsigned char* input,
                                       std::size_t length, unsigned char* output)
{
    return keyedCipher(key).encrypt(input, output, length, CAes256::ECB);
}

std::size_t AES256ECBStrategy::decrypt(const std::string& key, const unsigned char* input,
                                       std::size_t length, unsigned char* output)
{
    return keyedCipher(key).decrypt(input, output, length, CAes256::ECB);
}
