/*
 * Enciphers and deciphers in CBC mode: both methods set the text key on the inherited cipher, then
 * pass output before length, the order the cipher expects.
 */
#include "AES256CBCStrategy.h"

#include "CAes256.h"

std::size_t AES256CBCStrategy::encrypt(const std::string& key, const unsigned char* input,
                                       std::size_t length, unsigned char* output)
{
    return keyedCipher(key).encrypt(input, output, length, CAes256::CBC);
}

std::size_t AES256CBCStrategy::decrypt(const std::string& key, const unsigned char* input,
                                       std::size_t length, unsigned char* output)
{
    return keyedCipher(key).decrypt(input, output, length, CAes256::CBC);
}
