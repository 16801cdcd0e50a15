#pragma once

#include "DictionarySet.h"

#include <memory>
#include <string>
#include <vector>

class IAppendToResultStrategy;
class SearchResultItem;

// One candidate of a search: a text under which definitions may be stored,
// its kind, the figures the sort ranks it by, and the strategy that looks
// the text up. A value: copies clone the strategy, destruction deletes it.
class IndexEntry
{
public:
    // The kinds; each factory computes the word count and the entry length.
    static IndexEntry makeDirect(const std::string& word);
    static IndexEntry makeDirectLower(const std::string& word);
    static IndexEntry makeAlternative(const std::string& word, const std::string& alternativeText,
                                  const std::string& dictionaryName);
    static IndexEntry makeAlternativeLower(const std::string& word, const std::string& alternativeText,
                                       const std::string& dictionaryName);
    static IndexEntry makeStem(const std::string& word, const std::string& lemma, const std::string& language);

    IndexEntry(const IndexEntry& other);
    IndexEntry(IndexEntry&& other) noexcept;
    IndexEntry& operator=(const IndexEntry& other);
    IndexEntry& operator=(IndexEntry&& other) noexcept;
    ~IndexEntry();

    // Hands the entry text to the strategy.
    void run(std::vector<SearchResultItem>& results, const DictionarySet& dictionaries, int limit) const;

    // The log form, ending in a line feed.
    std::string toString() const;
    // Same entry text, and this entry's strategy equals the other's.
    bool equals(const IndexEntry& other) const;

    const std::string& getWord() const { return word; }
    const std::string& getEntry() const { return entry; }
    bool isLowered() const { return lowered; }
    int getNumWords() const { return numWords; }
    bool isPrimitive() const { return primitive; }
    int getLevenshtein() const { return levenshtein; }
    int getEntryLength() const { return entryLength; }
    bool isAlternative() const { return alternative; }
    const std::string& getKind() const { return kind; }
    const IAppendToResultStrategy* getStrategy() const { return strategy.get(); }

    // 0 for "", else 1 plus the white-space bytes of the trimmed text (each
    // blank of a run counts).
    static int countWords(const std::string& text);
    // Byte length after the first of each common accented vowel is folded
    // to its base letter.
    static int foldedLength(const std::string& text);
    // The log forms of the entries, in list order.
    static std::string listToString(const std::vector<IndexEntry>& entries);

private:
    IndexEntry(std::string word, std::string entry, bool lowered, bool primitive, int levenshtein,
               bool alternative, std::string kind, std::unique_ptr<IAppendToResultStrategy> strategy);

    std::string word;
    std::string entry;
    bool lowered;
    int numWords;
    bool primitive;
    int levenshtein;
    int entryLength;
    bool alternative;
    std::string kind;
    std::unique_ptr<IAppendToResultStrategy> strategy;
};

// Entries in the order they were made; the order is the sort's last
// tie-break.
typedef std::vector<IndexEntry> IndexEntryList;
