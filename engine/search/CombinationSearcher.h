#pragma once

#include "ISearchEngine.h"

#include <string>
#include <vector>

class DictionaryConfiguration;
class SearchResultItem;

// The engine's searcher: turns the word and its context into combinations,
// asks the configuration's index repositories for their entries, sorts and
// thins them, lets each entry append its definitions and wraps the results
// in the language filter and the caller's limit.
class CombinationSearcher : public ISearchEngine
{
public:
    // At most this many result items are collected, whatever the limit.
    static const int kCollectionCap = 10;

    // Not owned; the searcher must not outlive it.
    explicit CombinationSearcher(DictionaryConfiguration* configuration);

    SearchResponsePtr search(std::string key, std::string word, std::string context,
                             DictionarySet dictionaries, int limit) override;

private:
    std::vector<SearchResultItem> collectResults(const std::vector<std::string>& combinations,
                                                 const DictionarySet& dictionaries);

    DictionaryConfiguration* configuration;
};
