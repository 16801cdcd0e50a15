#pragma once

#include "IIndexRepository.h"

// The combination itself, and its lower-cased form when that differs.
class DirectIndexesRepository : public IIndexRepository
{
public:
    IndexEntryList getEntries(const std::string& word) override;
    IIndexRepository* clone() const override;
};
