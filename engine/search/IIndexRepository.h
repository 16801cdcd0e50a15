#pragma once

#include "IndexEntry.h"

#include <string>

// Proposes the index entries of one combination.
class IIndexRepository
{
public:
    // A fresh list for every call; an unknown combination gives none.
    virtual IndexEntryList getEntries(const std::string& word) = 0;
    // A new repository of the same class over a copy of the same dictionary
    // list; the caller owns it.
    virtual IIndexRepository* clone() const = 0;
    virtual ~IIndexRepository() = default;
};
