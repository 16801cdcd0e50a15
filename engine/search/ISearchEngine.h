#pragma once

#include "DictionarySet.h"
#include "SearchResponseDeleter.h"

#include <string>

// Runs one search over dictionaries the search driver has chosen.
class ISearchEngine
{
public:
    // The caller owns the response chain; the pointer releases and deletes
    // it on every way out, exceptions included.
    virtual SearchResponsePtr search(std::string key, std::string word, std::string context,
                                     DictionarySet dictionaries, int limit) = 0;
    virtual ~ISearchEngine() = default;
};
