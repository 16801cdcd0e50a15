#pragma once

#include "IIndexRepository.h"

#include <vector>

class IDictionary;

// The lemmas of the lower-cased combination in each language's stems
// dictionary. A lemma that no dictionary of its language holds as a headword
// is also taken in the spellings those dictionaries list for it as
// alternatives (a lemma "castilla" of the headword "Castilla"). The
// dictionaries are not owned.
class StemsRepository : public IIndexRepository
{
public:
    explicit StemsRepository(std::vector<IDictionary*> stemsDictionaries,
                             std::vector<IDictionary*> headwordDictionaries = std::vector<IDictionary*>());

    IndexEntryList getEntries(const std::string& word) override;
    IIndexRepository* clone() const override;

    const std::vector<IDictionary*>& getDictionaries() const { return dictionaries; }

private:
    // The headwords the dictionaries of `language` list as alternatives of
    // `lemma` when none holds the lemma itself.
    std::vector<std::string> alternativesOf(const std::string& lemma, const std::string& language) const;

    std::vector<IDictionary*> dictionaries;
    std::vector<IDictionary*> headwordDictionaries;
};
