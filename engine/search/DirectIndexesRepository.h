#pragma once

#include "IIndexRepository.h"

// The combination itself, and its lower-cased form when that differs.
class DirectIndexesRepository : public IIndexRepository
{
public:
    IndexEntryList getEntries(const std::string& word) override;
    // Without the texts no dictionary of the search can find: most
    // combinations of several words.
    IndexEntryList getEntriesFor(const std::string& word, const FindableTest& findable) override;
    IIndexRepository* clone() const override;
};
