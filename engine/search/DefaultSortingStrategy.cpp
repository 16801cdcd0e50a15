/*
 * Orders index entries by five criteria and then removes duplicates. When info messages are
 * logged, sort() makes one stable pass per criterion, from the least to the most important, and
 * lists the entries after each; otherwise a single pass compares all criteria at once. Both ways
 * must give the same order, so a change to one has to be made in the other too.
 */
#include "DefaultSortingStrategy.h"

#include "EngineLogger.h"

#include <algorithm>
#include <tuple>

namespace
{
const char kFunction[] = "DefaultSortingStrategy";
const char kRule[] = "===========================";

void logLine(const char* text)
{
    logMessage(getLogger(), OVX_LOG_INFO, kFunction, "%s", text);
}

void logList(const char* label, const IndexEntryList& entries)
{
    // Spares building the text of the whole list when nobody logs it.
    if (!logAccepts(OVX_LOG_INFO))
        return;
    logMessage(getLogger(), OVX_LOG_INFO, kFunction, "%s[%s]", label,
               IndexEntry::listToString(entries).c_str());
}

// The sort has to be stable: entries that tie in this pass keep the order of the passes before it.
template <typename Before>
void sortBy(IndexEntryList& entries, const char* label, Before before)
{
    std::stable_sort(entries.begin(), entries.end(), before);
    logList(label, entries);
}
} // namespace

void DefaultSortingStrategy::sort(IndexEntryList& entries)
{
    logLine(kRule);
    logLine("BEGINNING INDEX SORTING");
    logLine(kRule);
    logList("Unordered Index List", entries);

    if (!logAccepts(OVX_LOG_INFO)) {
        // The five stable passes below in one: the last pass's order first,
        // ties broken by the earlier ones, then by the incoming order.
        std::stable_sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
            // Negated numbers sort in descending order, and false comes before true. A one-word
            // entry that is not lowered, (false, -1, ...), precedes a lowered one of three words,
            // (true, -3, ...).
            return std::make_tuple(a.isLowered(), -a.getNumWords(), a.getLevenshtein(), -a.getEntryLength(),
                                   a.isAlternative())
                < std::make_tuple(b.isLowered(), -b.getNumWords(), b.getLevenshtein(), -b.getEntryLength(),
                                  b.isAlternative());
        });
        removeDupplicateEntries(entries);
        return;
    }

    // Two entries of the same kind compare false both ways and so count as equal.
    sortBy(entries, "Indexes ordered by Index Type", [](const IndexEntry& a, const IndexEntry& b) {
        return !a.isAlternative() && b.isAlternative();
    });
    sortBy(entries, "Indexes ordered by Entry Length", [](const IndexEntry& a, const IndexEntry& b) {
        return a.getEntryLength() > b.getEntryLength();
    });
    sortBy(entries, "Indexes ordered by Levensthein", [](const IndexEntry& a, const IndexEntry& b) {
        return a.getLevenshtein() < b.getLevenshtein();
    });
    sortBy(entries, "Indexes ordered by Number Of Words", [](const IndexEntry& a, const IndexEntry& b) {
        return a.getNumWords() > b.getNumWords();
    });
    sortBy(entries, "Indexes ordered by Case", [](const IndexEntry& a, const IndexEntry& b) {
        return !a.isLowered() && b.isLowered();
    });

    removeDupplicateEntries(entries);
    logList("resulting ordered indexes", entries);

    logLine(kRule);
    logLine("END OF INDEX SORTING");
    logLine(kRule);
}
