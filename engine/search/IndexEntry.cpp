/*
 * Builds the entries a search works through: a text to look up, the strategy that looks it up, and
 * figures about the combination, computed once at construction. The factories fix the flags and
 * the strategy for each kind, and run() passes the entry text, not the word, to the strategy. Each
 * entry owns its strategy: a copy clones it, while a move hands it over and leaves the source
 * without one, a state that run(), toString() and equals() check for.
 */
#include "IndexEntry.h"

#include "AlternativesAppendToResultStrategy.h"
#include "IndexAppendToResultStrategy.h"
#include "LevenshteinDistance.h"
#include "StemAppendToResultStrategy.h"
#include "StringUtils.h"

#include <utility>

// Members are initialised in declaration order, so word, entry and primitive must be declared
// ahead of numWords and entryLength, which read the members because the parameters have been moved
// from. entryLength measures the word of a primitive entry, but the lemma of a stem entry.
IndexEntry::IndexEntry(std::string word_, std::string entry_, bool lowered_, bool primitive_,
                       int levenshtein_, bool alternative_, std::string kind_,
                       std::unique_ptr<IAppendToResultStrategy> strategy_)
    : word(std::move(word_))
    , entry(std::move(entry_))
    , lowered(lowered_)
    , numWords(countWords(word))
    , primitive(primitive_)
    , levenshtein(levenshtein_)
    , entryLength(foldedLength(primitive ? word : entry))
    , alternative(alternative_)
    , kind(std::move(kind_))
    , strategy(std::move(strategy_))
{
}

IndexEntry IndexEntry::makeDirect(const std::string& w)
{
    return IndexEntry(w, w, false, true, 0, false, "direct", std::unique_ptr<IAppendToResultStrategy>(new IndexAppendToResultStrategy()));
}

IndexEntry IndexEntry::makeDirectLower(const std::string& w)
{
    // lowered is set even when the text had no capitals, so callers check isLowerCase() first to
    // avoid a second entry for the same text.
    const std::string lower = StringUtils::toLowerCase(w);
    return IndexEntry(lower, lower, true, true, 0, false, "directLower", std::unique_ptr<IAppendToResultStrategy>(new IndexAppendToResultStrategy()));
}

IndexEntry IndexEntry::makeAlternative(const std::string& w, const std::string& alternativeText,
                                   const std::string& dictionaryName)
{
    // Being primitive, the entry takes its length from the typed word, and its distance stays 0
    // however much the alternative text differs.
    return IndexEntry(w, alternativeText, false, true, 0, true, "alternative",
                      std::unique_ptr<IAppendToResultStrategy>(new AlternativesAppendToResultStrategy(dictionaryName)));
}

IndexEntry IndexEntry::makeAlternativeLower(const std::string& w, const std::string& alternativeText,
                                        const std::string& dictionaryName)
{
    return IndexEntry(StringUtils::toLowerCase(w), alternativeText, true, true, 0, true, "alternativeLower",
                      std::unique_ptr<IAppendToResultStrategy>(new AlternativesAppendToResultStrategy(dictionaryName)));
}

IndexEntry IndexEntry::makeStem(const std::string& w, const std::string& lemma, const std::string& language)
{
    // For "Casas" with the lemma "casa", the word becomes "casas", lowered is true and the
    // distance is 2: one substitution for the capital and one deletion.
    const std::string lower = StringUtils::toLowerCase(w);
    // The distance is taken on the combination as typed, capitals included.
    return IndexEntry(lower, lemma, lower != w, false, levenshteinDistance(w, lemma), false, "stem",
                      std::unique_ptr<IAppendToResultStrategy>(new StemAppendToResultStrategy(language)));
}

IndexEntry::IndexEntry(const IndexEntry& other)
    : word(other.word)
    , entry(other.entry)
    , lowered(other.lowered)
    , numWords(other.numWords)
    , primitive(other.primitive)
    , levenshtein(other.levenshtein)
    , entryLength(other.entryLength)
    , alternative(other.alternative)
    , kind(other.kind)
    , strategy(other.strategy != nullptr ? other.strategy->clone() : nullptr)
{
}

IndexEntry::IndexEntry(IndexEntry&& other) noexcept = default;

IndexEntry& IndexEntry::operator=(const IndexEntry& other)
{
    if (this != &other) {
        // Cloning happens in the temporary, so if it throws, this entry keeps its old contents;
        // the move that follows cannot throw.
        IndexEntry copy(other);
        *this = std::move(copy);
    }
    return *this;
}

IndexEntry& IndexEntry::operator=(IndexEntry&& other) noexcept = default;

IndexEntry::~IndexEntry() = default;

void IndexEntry::run(std::vector<SearchResultItem>& results, const DictionarySet& dictionaries, int limit) const
{
    if (strategy != nullptr)
        strategy->run(entry, results, dictionaries, limit);
}

std::string IndexEntry::toString() const
{
    std::string text = "[" + kind + "] index: levenshtein [" + std::to_string(levenshtein) + "] primitive ["
        + (primitive ? "1" : "0") + "] lowered [" + (lowered ? "1" : "0") + "] alternative ["
        + (alternative ? "1" : "0") + "] word [" + word + "] entry [" + entry + "] numWords ["
        + std::to_string(numWords) + "]";
    if (strategy != nullptr)
        text += strategy->describe();
    // Ends each entry's text, so listToString() can join entries without a separator.
    text += "\n";
    return text;
}

bool IndexEntry::equals(const IndexEntry& other) const
{
    // The word and the flags do not count, only the text looked up and the strategy. An entry
    // without a strategy equals nothing, itself included.
    if (entry != other.entry || strategy == nullptr)
        return false;
    return strategy->equals(other.strategy.get());
}

int IndexEntry::countWords(const std::string& text)
{
    if (text.empty())
        return 0;
    // Blanks inside the trimmed text, each a word boundary.
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && StringUtils::isAsciiSpace(text[begin]))
        ++begin;
    while (end > begin && StringUtils::isAsciiSpace(text[end - 1]))
        --end;
    // Starts at one and adds one per inner blank: "a b" gives 2, two blanks in a row give 3, and a
    // text of blanks alone gives 1.
    int count = 1;
    for (std::size_t i = begin; i < end; ++i)
        if (StringUtils::isAsciiSpace(text[i]))
            ++count;
    return count;
}

// The result is in bytes, not characters: "canción" has 8 bytes and gives 7. A repeated accent
// saves only one byte, so "papá está" goes from 11 to 10.
int IndexEntry::foldedLength(const std::string& text)
{
    if (text.empty())
        return 0;
    static const char* const folds[][2] = {
        {"\xC3\xA1", "a"}, {"\xC3\xA0", "a"}, {"\xC3\xA9", "e"}, {"\xC3\xA8", "e"}, {"\xC3\xAD", "i"},
        {"\xC3\xAF", "i"}, {"\xC3\xB3", "o"}, {"\xC3\xB2", "o"}, {"\xC3\xBA", "u"}, {"\xC3\xBC", "u"},
    };
    // Each accent folds once, at its first place, two bytes into one; no
    // fold can make or break another, so counting the kinds present is
    // enough.
    unsigned present = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '\xC3')
            continue;
        for (std::size_t k = 0; k < sizeof folds / sizeof folds[0]; ++k) {
            // Comparing the second byte is enough because every fold in the table starts with
            // \xC3; a fold with another lead byte would need its own test. Bit k marks fold k, so
            // repeats set the same bit again.
            if (text[i + 1] == folds[k][0][1])
                present |= 1u << k;
        }
    }
    return static_cast<int>(text.size()) - __builtin_popcount(present);
}

std::string IndexEntry::listToString(const std::vector<IndexEntry>& entries)
{
    std::string text;
    for (const IndexEntry& e : entries)
        text += e.toString();
    return text;
}
