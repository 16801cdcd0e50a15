#pragma once

#include "ISearch.h"

#include <memory>
#include <string>

class CAes256;
class search_tokyo;

// The store a dictionary reads through: a plain store over the data file
// that turns each stored value back into the definition text with the
// content key of the current search.
class zelManager : public ISearch
{
public:
    // Opens the data file read-only (any options after the last '#' are
    // replaced by "#mode=r") and reads the preset compression dictionary.
    explicit zelManager(const std::string& path);
    ~zelManager() override;

    zelManager(const zelManager&) = delete;
    zelManager& operator=(const zelManager&) = delete;

    // Compressed records: the inflated bytes followed by a NUL; stored
    // records: exactly the stored bytes. Anything else: null, size 0.
    char* getRaw(const std::string& key, int& size) override;
    // The decoded text; "" when absent or undecodable.
    std::string get(const std::string& key) override;
    bool mayHold(const std::string& key) const override;
    std::string getPath() const override;
    // Dictionary stores are not copied: null.
    ISearch* clone() const override;
    bool isNull() const override;
    void setKey(std::string key) override;

    // The record holding the zlib preset dictionary of the store.
    static const char* const presetDictionaryKey;

private:
    bool inflateRecord(const char* data, int size, std::string& text) const;

    search_tokyo* store = nullptr;
    std::string contentKey;
    // Set by setKey(), whatever the key: an empty key is 32 blanks as any
    // shorter key is padded.
    bool hasKey = false;
    std::string presetDictionary;
    // The cipher of the content key, set with it.
    std::unique_ptr<CAes256> cipher;
};
