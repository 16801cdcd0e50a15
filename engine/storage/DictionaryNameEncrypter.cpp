/*
 * Turns a dictionary name into MD5 text through md5Hex().
 */
#include "DictionaryNameEncrypter.h"

#include "Ciphers.h"

std::string DictionaryNameEncrypter::encryptName(const std::string& name) const
{
    return md5Hex(name.data(), name.size());
}
