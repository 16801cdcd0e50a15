#pragma once

#include <string>
#include <vector>

class SearchResultItem;

// One dictionary: its texts, its store and its parser. Provisional until the
// dictionary model lands; the model's own header replaces this one.
class IDictionary
{
public:
    virtual ~IDictionary() = default;
    virtual void setKey(std::string key) = 0;
    virtual bool isLanguage(std::string code) = 0;
    virtual std::string getLanguage() = 0;
    virtual std::vector<SearchResultItem> findByIndex(std::string index) = 0;
    virtual std::string findByIndexRaw(std::string index) = 0;
    virtual std::string getName() = 0;
    virtual bool hasName(std::string name) = 0;
    virtual bool contains(std::string index) = 0;
    virtual std::vector<std::string> findAll(std::string index) = 0;
    virtual bool isAvailable() = 0;
    virtual std::string getPath() = 0;
    virtual std::string toString() = 0;
};
