/*
 * Pads text keys and keeps one cipher for a strategy's lifetime.
 */
#include "CipherStrategy.h"

#include "CAes256.h"

std::string padKeyTo32(const std::string& key)
{
    std::string padded = key;
    if (padded.size() < CAes256::kKeyLength)
        padded.append(CAes256::kKeyLength - padded.size(), ' ');
    return padded;
}

CipherStrategy::CipherStrategy()
    : m_cipher(new CAes256)
{
}

CipherStrategy::~CipherStrategy()
{
    delete m_cipher;
}

CAes256& CipherStrategy::keyedCipher(const std::string& key)
{
    // setKey reads 32 bytes whatever the key's length, so a shorter key must be padded first.
    const std::string padded = padKeyTo32(key);
    m_cipher->setKey(reinterpret_cast<const unsigned char*>(padded.data()));
    return *m_cipher;
}
