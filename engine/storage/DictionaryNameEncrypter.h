#pragma once

#include <string>

// Installed data files may be named by the MD5 of the dictionary name, so
// that the file names do not show which dictionary they hold.
class DictionaryNameEncrypter
{
public:
    // 32 lower-case hexadecimal digits of the MD5 of the name's bytes.
    virtual std::string encryptName(const std::string& name) const;
    virtual ~DictionaryNameEncrypter() = default;
};
