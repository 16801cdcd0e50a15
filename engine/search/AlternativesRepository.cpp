/*
 * Turns a word into index entries for its alternatives by looking up a prefixed key in each
 * dictionary. Values found under the exact key and under its lower-case form are gathered apart,
 * then made into entries that carry the dictionary's name, exact ones first. An empty word gives
 * no entries, and null dictionaries are skipped.
 */
#include "AlternativesRepository.h"

#include "IDictionary.h"
#include "StringUtils.h"

#include <utility>

namespace
{
const char kAlternativesPrefix[] = "alter::";

bool isLowerCase(const std::string& text)
{
    return StringUtils::isLowerCase(text);
}
} // namespace

AlternativesRepository::AlternativesRepository(std::vector<IDictionary*> dictionaries_)
    : dictionaries(std::move(dictionaries_))
{
}

IndexEntryList AlternativesRepository::getEntries(const std::string& word)
{
    IndexEntryList entries;
    if (word.empty())
        return entries;

    const std::string key = kAlternativesPrefix + word;
    const bool keyIsLower = StringUtils::isLowerCase(key);
    // Left empty when the key is already lower case, since a second lookup would only repeat the
    // first.
    const std::string lowerKey = keyIsLower ? std::string() : StringUtils::toLowerCase(key);
    typedef std::vector<std::pair<std::string, std::string>> Found;
    Found exact;
    Found lowered;
    // A key a dictionary surely lacks is not looked up: most words have no
    // alternative spelling.
    const auto valuesOf = [](IDictionary* dict, const std::string& text) {
        return dict->mayHold(text) ? dict->findAll(text) : std::vector<std::string>();
    };
    for (IDictionary* dict : dictionaries) {
        if (dict == nullptr)
            continue;
        const std::vector<std::string> values = valuesOf(dict, key);
        for (const std::string& v : values)
            exact.emplace_back(v, dict->getName());
        // The fallback is decided per dictionary: for "Foo", one without values under "alter::Foo"
        // is asked for "alter::foo", even if another had the exact key.
        if (values.empty() && !keyIsLower)
            for (const std::string& v : valuesOf(dict, lowerKey))
                lowered.emplace_back(v, dict->getName());
    }

    const bool wordIsLower = isLowerCase(word);
    for (const auto& found : exact) {
        // An exact key can still lead to a text of other case: "us" naming "US" gives the lower
        // kind, while "US" naming "USA" gives the plain one.
        if (wordIsLower != isLowerCase(found.first))
            entries.push_back(IndexEntry::makeAlternativeLower(word, found.first, found.second));
        else
            entries.push_back(IndexEntry::makeAlternative(word, found.first, found.second));
    }
    for (const auto& found : lowered)
        entries.push_back(IndexEntry::makeAlternativeLower(word, found.first, found.second));
    return entries;
}

IIndexRepository* AlternativesRepository::clone() const
{
    // The copy shares the same dictionary pointers, so they must outlive it too.
    return new AlternativesRepository(dictionaries);
}
