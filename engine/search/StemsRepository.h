#pragma once

#include "IIndexRepository.h"

#include <vector>

class IDictionary;

// The lemmas of the lower-cased combination in each language's stems
// dictionary. The dictionaries are not owned.
class StemsRepository : public IIndexRepository
{
public:
    explicit StemsRepository(std::vector<IDictionary*> stemsDictionaries);

    IndexEntryList getEntries(std::string word) override;
    IIndexRepository* clone() const override;

    const std::vector<IDictionary*>& getDictionaries() const { return dictionaries; }

private:
    std::vector<IDictionary*> dictionaries;
};
