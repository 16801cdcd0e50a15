/*
 * Answers word look-ups from a set in memory, so that a test decides which words count as stop
 * words. A call to contains is counted and passed to findByIndexRaw, whose non-empty answer means
 * the word is held; the other queries give fixed answers.
 */
#pragma once

#include "IDictionary.h"
#include "SearchResultItem.h"

#include <list>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A stop-word dictionary for tests: holds a fixed set of words.
class StopWordDictionary : public IDictionary
{
public:
    explicit StopWordDictionary(std::set<std::string> words_ = {}) : words(std::move(words_)) {}

    void setKey(std::string) override {}
    bool isLanguage(const std::string&) override { return false; }
    std::string getLanguage() override { return ""; }
    std::list<SearchResultItem> findByIndex(const std::string&) override { return {}; }
    // The match is exact, case included: with "of" in the set, "of" gives "1" and "Of" gives an
    // empty string.
    std::string findByIndexRaw(const std::string& index) override { return words.count(index) ? "1" : ""; }
    std::string getName() override { return "stop_words"; }
    bool hasName(const std::string& name) override { return name == "stop_words"; }
    bool contains(const std::string& index) override
    {
        ++lookups;
        return !findByIndexRaw(index).empty();
    }
    std::vector<std::string> findAll(const std::string&) override { return {}; }
    bool isAvailable() override { return true; }
    std::string getPath() override { return "memory"; }
    std::string toString() override { return "000003*stop_words*memory"; }

    int lookups = 0;

private:
    std::set<std::string> words;
};
