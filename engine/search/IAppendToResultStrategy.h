#pragma once

#include "DictionarySet.h"

#include <string>
#include <vector>

class SearchResultItem;

// How an index entry turns its text into definitions: which dictionaries of
// the search it looks the text up in. Owned by its entry, cloned with it.
class IAppendToResultStrategy
{
public:
    // Appends the definitions stored under `entry` in the fitting
    // dictionaries, in order-number order, until `results` holds `limit`
    // items.
    virtual void run(const std::string& entry, std::vector<SearchResultItem>& results,
                     const DictionarySet& dictionaries, int limit) = 0;
    // A new strategy of the same class and data; the caller owns it.
    virtual IAppendToResultStrategy* clone() const = 0;
    // Appended to the entry's log text.
    virtual std::string describe() const = 0;
    virtual ~IAppendToResultStrategy() = default;
    // The language the strategy is bound to, or the empty string.
    virtual const std::string& language() const = 0;
    // The dictionary name the strategy is bound to, or the empty string.
    virtual const std::string& dictionary() const = 0;
    virtual const std::string& name() const = 0;
    // Whether an entry with this strategy would only repeat the look-ups of
    // an earlier entry with the same text and the other strategy.
    virtual bool equals(const IAppendToResultStrategy* other) const = 0;
};
