#include "DirectIndexesRepository.h"

#include "StringUtils.h"

IndexEntryList DirectIndexesRepository::getEntries(const std::string& word)
{
    IndexEntryList entries;
    // No dictionary stores definitions under an empty index.
    if (word.empty())
        return entries;
    entries.push_back(IndexEntry::makeDirect(word));
    if (!StringUtils::isLowerCase(word))
        entries.push_back(IndexEntry::makeDirectLower(word));
    return entries;
}

IIndexRepository* DirectIndexesRepository::clone() const
{
    return new DirectIndexesRepository();
}
