#include "StemsRepository.h"

#include "IDictionary.h"
#include "StringUtils.h"

#include <utility>

StemsRepository::StemsRepository(std::vector<IDictionary*> stemsDictionaries)
    : dictionaries(std::move(stemsDictionaries))
{
}

IndexEntryList StemsRepository::getEntries(std::string word)
{
    IndexEntryList entries;
    if (word.empty())
        return entries;
    const std::string lower = StringUtils::toLowerCase(word);
    for (IDictionary* stems : dictionaries) {
        if (stems == nullptr)
            continue;
        const std::string language = stems->getLanguage();
        for (const std::string& lemma : stems->findAll(lower))
            entries.push_back(IndexEntry::makeStem(word, lemma, language));
    }
    return entries;
}

IIndexRepository* StemsRepository::clone() const
{
    return new StemsRepository(dictionaries);
}
