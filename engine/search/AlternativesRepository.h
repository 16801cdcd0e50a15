#pragma once

#include "IIndexRepository.h"

#include <vector>

class IDictionary;

// The texts that a dictionary's "alter::<combination>" record names as
// alternatives of the combination, each bound to that dictionary. The
// dictionaries are not owned.
class AlternativesRepository : public IIndexRepository
{
public:
    explicit AlternativesRepository(std::vector<IDictionary*> dictionaries);

    IndexEntryList getEntries(const std::string& word) override;
    IIndexRepository* clone() const override;

    const std::vector<IDictionary*>& getDictionaries() const { return dictionaries; }

private:
    std::vector<IDictionary*> dictionaries;
};
