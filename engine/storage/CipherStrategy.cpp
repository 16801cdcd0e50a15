#include "CipherStrategy.h"

#include "CAes256.h"
#include "Ciphers.h"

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
    const std::string padded = padKeyTo32(key);
    m_cipher->setKey(reinterpret_cast<const unsigned char*>(padded.data()));
    return *m_cipher;
}
