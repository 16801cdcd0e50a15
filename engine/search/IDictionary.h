#pragma once

#include <list>
#include <string>
#include <vector>

class SearchResultItem;

// One dictionary: a data file reached through a store and rendered by a
// definition parser. Look-ups never throw on their own; a missing file or
// record gives an empty answer.
class IDictionary
{
public:
    virtual ~IDictionary() = default;

    // The content key of the current search, for enciphered records.
    virtual void setKey(std::string key) = 0;
    // Exact, case-sensitive comparison with the dictionary's language.
    virtual bool isLanguage(const std::string& code) = 0;
    virtual std::string getLanguage() = 0;
    // One result item for the index (the headword key), or none.
    virtual std::list<SearchResultItem> findByIndex(const std::string& index) = 0;
    // The stored value of the index; "" when absent.
    virtual std::string findByIndexRaw(const std::string& index) = 0;
    virtual std::string getName() = 0;
    // Compares the lower-cased names.
    virtual bool hasName(const std::string& name) = 0;
    virtual bool contains(const std::string& index) = 0;
    // False only when the index surely has no value, known without reading
    // it; true when that cannot be told.
    virtual bool mayHold(const std::string& /*index*/) { return true; }
    // The value of the index split on "||", empty pieces dropped.
    virtual std::vector<std::string> findAll(const std::string& index) = 0;
    // False when the data file is missing.
    virtual bool isAvailable() = 0;
    virtual std::string getPath() = 0;
    virtual std::string toString() = 0;
};
