/*
 * A CipherStrategy whose ciphertext blocks are chained, each after the first depending on the
 * block before it.
 */
#pragma once

#include "CipherStrategy.h"

class AES256CBCStrategy : public CipherStrategy
{
public:
    std::size_t encrypt(const std::string& key, const unsigned char* input, std::size_t length,
                        unsigned char* output) override;
    std::size_t decrypt(const std::string& key, const unsigned char* input, std::size_t length,
                        unsigned char* output) override;
};
