/*
 * Turns a combination into at most two entries, the text as typed first and its lower-cased form
 * second. It keeps no state, so a clone is simply a new object.
 */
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

IndexEntryList DirectIndexesRepository::getEntriesFor(const std::string& word, const FindableTest& findable)
{
    IndexEntryList entries;
    if (word.empty())
        return entries;
    if (findable(word))
        entries.push_back(IndexEntry::makeDirect(word));
    // Each form is tested on its own: for "Casa", when only "casa" can be found, the list holds
    // just the lowered entry.
    if (!StringUtils::isLowerCase(word) && findable(StringUtils::toLowerCase(word)))
        entries.push_back(IndexEntry::makeDirectLower(word));
    return entries;
}

IIndexRepository* DirectIndexesRepository::clone() const
{
    return new DirectIndexesRepository();
}
