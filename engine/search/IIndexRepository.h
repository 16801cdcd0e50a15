#pragma once

#include "IndexEntry.h"

#include <functional>
#include <string>

// Proposes the index entries of one combination.
class IIndexRepository
{
public:
    // False only for an entry text that no dictionary of the search can
    // find.
    typedef std::function<bool(const std::string& text)> FindableTest;

    // A fresh list for every call; an unknown combination gives none.
    virtual IndexEntryList getEntries(const std::string& word) = 0;
    // The same, where a repository may leave out entries whose text fails
    // the test (they would find nothing); by default, all of them.
    virtual IndexEntryList getEntriesFor(const std::string& word, const FindableTest& /*findable*/)
    {
        return getEntries(word);
    }
    // A new repository of the same class over a copy of the same dictionary
    // list; the caller owns it.
    virtual IIndexRepository* clone() const = 0;
    virtual ~IIndexRepository() = default;
};
