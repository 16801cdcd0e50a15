#pragma once

#include <string>

// The key-value store of one data file. Look-ups never throw: an absent key,
// an undecodable record or a missing file gives an empty answer.
class ISearch
{
public:
    virtual ~ISearch() = default;

    // The value's bytes in a new buffer that the caller releases with free();
    // their count in `size`. Each implementation says whether a NUL follows.
    virtual char* getRaw(const std::string& key, int& size) = 0;

    // The value as text; "" when absent.
    virtual std::string get(const std::string& key) = 0;

    // False only when the store surely holds nothing under the key, known
    // without a look-up; stores that cannot tell say true.
    virtual bool mayHold(const std::string& /*key*/) const { return true; }

    virtual std::string getPath() const = 0;

    // A new, independently owned store over the same file, or null where the
    // class does not support copies.
    virtual ISearch* clone() const = 0;

    // True for the store that stands in for a missing data file.
    virtual bool isNull() const = 0;

    // The content key of the current search; stores that do not decipher
    // ignore it.
    virtual void setKey(std::string key) = 0;
};
