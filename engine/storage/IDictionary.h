#pragma once

#include <string>
#include <vector>

class SearchResultItem;

// One dictionary: its texts, its store and the parser that renders what the
// store holds. Strings hold UTF-8.
class IDictionary
{
public:
    virtual ~IDictionary() = default;

    // Content key the store needs to read enciphered records.
    virtual void setKey(std::string key) = 0;
    // Exact, case-sensitive.
    virtual bool isLanguage(std::string code) = 0;
    virtual std::string getLanguage() = 0;
    // One parsed item for the index, or none when the store holds nothing.
    virtual std::vector<SearchResultItem> findByIndex(std::string index) = 0;
    // The stored value of the index; "" when there is none.
    virtual std::string findByIndexRaw(std::string index) = 0;
    virtual std::string getName() = 0;
    // Compares lower-cased names.
    virtual bool hasName(std::string name) = 0;
    // True when a non-empty value is stored for the index.
    virtual bool contains(std::string index) = 0;
    // The stored value split on "||".
    virtual std::vector<std::string> findAll(std::string index) = 0;
    // False for a dictionary whose data file was not found.
    virtual bool isAvailable() = 0;
    virtual std::string getPath() = 0;
    virtual std::string toString() = 0;
};
