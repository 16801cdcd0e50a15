#pragma once

#include "IDictionary.h"
#include "SearchResultItem.h"
#include "StringUtils.h"

#include <list>
#include <map>
#include <string>
#include <vector>

// A dictionary held in memory: raw values by index, one definition item per
// value. It records every index it was asked for.
class FakeDictionary : public IDictionary
{
public:
    FakeDictionary(std::string name_, std::string language_,
                   std::map<std::string, std::string> values_ = {})
        : name(std::move(name_)), language(std::move(language_)), values(std::move(values_))
    {
    }

    void setKey(std::string) override {}
    bool isLanguage(const std::string& code) override { return code == language; }
    std::string getLanguage() override { return language; }
    // An empty raw value gives an empty list, so a record stored with empty text looks the same as
    // a missing one.
    std::list<SearchResultItem> findByIndex(const std::string& index) override
    {
        const std::string raw = findByIndexRaw(index);
        if (raw.empty())
            return {};
        SearchResultItem item;
        item.fill("", index, raw, name, language, "");
        return {item};
    }
    // Misses are recorded as well as hits. It uses find because operator[] would add the missing
    // key to the values.
    std::string findByIndexRaw(const std::string& index) override
    {
        asked.push_back(index);
        const auto found = values.find(index);
        return found == values.end() ? std::string() : found->second;
    }
    std::string getName() override { return name; }
    // Names match without regard to case, unlike isLanguage, which compares exactly.
    bool hasName(const std::string& other) override
    {
        return StringUtils::toLowerCase(other) == StringUtils::toLowerCase(name);
    }
    bool contains(const std::string& index) override { return !findByIndexRaw(index).empty(); }
    std::vector<std::string> findAll(const std::string& index) override
    {
        return StringUtils::split(findByIndexRaw(index), "||");
    }
    bool isAvailable() override { return true; }
    std::string getPath() override { return "memory/" + name; }
    std::string toString() override { return name; }

    std::string name;
    std::string language;
    std::map<std::string, std::string> values;
    std::vector<std::string> asked;
};
