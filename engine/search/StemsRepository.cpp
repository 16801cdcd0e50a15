/*
 * Turns an inflected word into stem entries. The word is looked up in the stems dictionaries, and
 * each lemma found becomes an entry, followed by alternative headwords where the headword
 * dictionaries of that language lack the lemma itself.
 */
#include "StemsRepository.h"

#include "IDictionary.h"
#include "StringUtils.h"

#include <algorithm>
#include <utility>

namespace
{
// Put before the lemma to form the look-up key, as in "alter::castilla".
const char kAlternativesPrefix[] = "alter::";
}

StemsRepository::StemsRepository(std::vector<IDictionary*> stemsDictionaries,
                                 std::vector<IDictionary*> headwordDictionaries_)
    : dictionaries(std::move(stemsDictionaries))
    , headwordDictionaries(std::move(headwordDictionaries_))
{
}

std::vector<std::string> StemsRepository::alternativesOf(const std::string& lemma, const std::string& language) const
{
    std::vector<IDictionary*> fit;
    for (IDictionary* dictionary : headwordDictionaries) {
        if (dictionary == nullptr || !dictionary->isLanguage(language))
            continue;
        // A single dictionary holding the lemma cancels the alternatives of all of them. That is
        // why the fitting dictionaries are only collected here and queried in a second loop.
        if (dictionary->contains(lemma))
            return std::vector<std::string>();
        fit.push_back(dictionary);
    }
    std::vector<std::string> headwords;
    for (IDictionary* dictionary : fit) {
        for (const std::string& headword : dictionary->findAll(kAlternativesPrefix + lemma)) {
            // Skips blanks, the lemma itself and spellings another dictionary already gave,
            // keeping the order of first finding.
            if (!headword.empty() && headword != lemma
                && std::find(headwords.begin(), headwords.end(), headword) == headwords.end())
                headwords.push_back(headword);
        }
    }
    return headwords;
}

IndexEntryList StemsRepository::getEntries(const std::string& word)
{
    IndexEntryList entries;
    if (word.empty())
        return entries;
    // Only the look-up uses lower case; the entries carry the word as it was passed in.
    const std::string lower = StringUtils::toLowerCase(word);
    for (IDictionary* stems : dictionaries) {
        if (stems == nullptr || !stems->mayHold(lower))
            continue;
        const std::string language = stems->getLanguage();
        for (const std::string& lemma : stems->findAll(lower)) {
            // The lemma is entered even when no headword dictionary holds it: "castilla" comes
            // first, then its alternative "Castilla".
            entries.push_back(IndexEntry::makeStem(word, lemma, language));
            for (const std::string& headword : alternativesOf(lemma, language))
                entries.push_back(IndexEntry::makeStem(word, headword, language));
        }
    }
    return entries;
}

IIndexRepository* StemsRepository::clone() const
{
    // The copy shares the same dictionary pointers, so they must outlive both.
    return new StemsRepository(dictionaries, headwordDictionaries);
}
