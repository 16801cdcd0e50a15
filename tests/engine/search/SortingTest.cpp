/*
 * Checks the order in which index entries are searched and which of them are dropped as
 * duplicates. Sorting runs stable passes from the least to the most important key: index type,
 * entry length, Levenshtein distance, number of words, case. The last pass therefore weighs most,
 * and remaining ties keep the input order. Duplicates are then removed in favour of the earlier
 * entry, so the order decides who survives. Lists are compared as short strings, and the log shows
 * the steps in between.
 */
#include "DefaultSortingStrategy.h"
#include "IAppendToResultStrategy.h"
#include "IndexEntry.h"
#include "SearchLogTest.h"
#include "SortingEngine.h"

#include <gtest/gtest.h>

#include <fstream>

#include <string>
#include <vector>

namespace {

// Kind, word and entry text of each entry, plus the strategy's binding.
std::vector<std::string> shapes(const IndexEntryList& entries)
{
    std::vector<std::string> out;
    for (const IndexEntry& e : entries) {
        // A stem carries a language and an alternative a dictionary, so joining the two gives
        // whichever is set; direct entries have neither and print without the @ part.
        std::string binding = e.getStrategy()->language() + e.getStrategy()->dictionary();
        out.push_back(e.getKind() + " " + e.getWord() + " -> " + e.getEntry()
                      + (binding.empty() ? "" : " @" + binding));
    }
    return out;
}

// Works in place and may shorten the list, since the engine also removes duplicates after
// ordering.
void sortWithEngine(IndexEntryList& entries)
{
    SortingEngine engine(new DefaultSortingStrategy());
    engine.sort(entries);
}

// GoogleTest builds a new object for each case, so every case starts with its own folder and log,
// and counts need no reset unless a case sorts more than once.
class SortingTest : public SearchLogTest
{
};

TEST_F(SortingTest, OrdersByCaseWordsDistanceLengthAndIndexType)
{
    struct Row { std::string label; IndexEntryList input; std::vector<std::string> expected; };
    // In the distance row, "can" (distance 0) precedes "cantaban" to "cantar" (distance 3),
    // although "cantar" is longer. In the folded row the accented word is four bytes but counts as
    // three letters, so it falls behind the alternative, which ranks by its word "abcd" and not by
    // its entry "x". The literal is split there because b and c would otherwise join the hex
    // escape. In the whole search, seven entries become five: the lowered direct entry and the
    // lowered stem each repeat an unlowered one.
    const Row rows[] = {
        {"direct before directLower, whatever the input order",
         {IndexEntry::makeDirectLower("Casa"), IndexEntry::makeDirect("Casa")},
         {"direct Casa -> Casa", "directLower casa -> casa"}},
        {"a stem of a lower-case word is not lowered",
         {IndexEntry::makeDirectLower("Gato"), IndexEntry::makeStem("perros", "perro", "es")},
         {"stem perros -> perro @es", "directLower gato -> gato"}},
        {"distance decides before length",
         {IndexEntry::makeStem("cantaban", "cantar", "es"), IndexEntry::makeStem("can", "can", "en")},
         {"stem can -> can @en", "stem cantaban -> cantar @es"}},
        {"more words first",
         {IndexEntry::makeDirect("sol"), IndexEntry::makeDirect("sol  naciente"), IndexEntry::makeDirect("el sol")},
         {"direct sol  naciente -> sol  naciente", "direct el sol -> el sol", "direct sol -> sol"}},
        {"longer folded entry first, alternatives after equals",
         {IndexEntry::makeAlternative("abcd", "x", "d"), IndexEntry::makeDirect("ab"),
          IndexEntry::makeDirect("\xC3\xA1" "bc"), IndexEntry::makeDirect("abcd")},
         {"direct abcd -> abcd", "alternative abcd -> x @d", "direct \xC3\xA1" "bc -> \xC3\xA1" "bc",
          "direct ab -> ab"}},
        {"repository order breaks the remaining ties",
         {IndexEntry::makeDirect("uno"), IndexEntry::makeDirect("dos"), IndexEntry::makeDirect("tre")},
         {"direct uno -> uno", "direct dos -> dos", "direct tre -> tre"}},
        {"a whole search",
         {IndexEntry::makeDirect("el perro"),
          IndexEntry::makeDirect("Perros"), IndexEntry::makeDirectLower("Perros"),
          IndexEntry::makeStem("Perros", "perro", "es"), IndexEntry::makeAlternative("Perros", "Can", "enc"),
          IndexEntry::makeDirect("perros"), IndexEntry::makeStem("perros", "perro", "es")},
         {"direct el perro -> el perro", "direct Perros -> Perros", "direct perros -> perros",
          "alternative Perros -> Can @enc", "stem perros -> perro @es"}},
        {"empty", {}, {}},
        {"one", {IndexEntry::makeStem("Casas", "casa", "es")}, {"stem casas -> casa @es"}},
    };
    for (const Row& row : rows) {
        // The rows are const, and sorting needs a copy it can change.
        IndexEntryList entries = row.input;
        sortWithEngine(entries);
        EXPECT_EQ(row.expected, shapes(entries)) << row.label;
    }
}

TEST_F(SortingTest, LogsEveryStep)
{
    IndexEntryList entries = {IndexEntry::makeDirectLower("Sol"), IndexEntry::makeDirect("sol")};
    // Taken before sorting, which swaps the two entries and then drops the lowered one.
    const std::string lowered = entries[0].toString();
    const std::string direct = entries[1].toString();
    sortWithEngine(entries);

    const std::string rule(27, '=');
    const std::string text = logText();
    // Both entries have the text "sol", but only the one made from "Sol" was lowered, so the case
    // pass puts it last and it is then removed as a duplicate.
    const std::vector<std::string> order = {
        rule, "BEGINNING INDEX SORTING", rule,
        "Unordered Index List[" + lowered + direct + "]",
        "Indexes ordered by Index Type[", "Indexes ordered by Entry Length[",
        "Indexes ordered by Levensthein[", "Indexes ordered by Number Of Words[",
        "Indexes ordered by Case[" + direct + lowered + "]",
        "resulting ordered indexes[" + direct + "]",
        rule, "END OF INDEX SORTING", rule,
    };
    std::size_t at = 0;
    for (const std::string& part : order) {
        // Each search starts behind the previous match, so the parts must appear in this order and
        // the repeated rules must be separate occurrences.
        const std::size_t found = text.find(part, at);
        ASSERT_NE(std::string::npos, found) << part;
        at = found + part.size();
    }
    // Four rules, two titles and seven lists make 13. The removal is logged under
    // SortingStrategy::removeDupplicateEntries, so it is not among them.
    EXPECT_EQ(13u, logLinesWith("DefaultSortingStrategy").size());
    EXPECT_EQ(1u, logLinesWith("removing entry").size());
}

TEST_F(SortingTest, AnEmptyListIsLoggedUnderEveryLabel)
{
    IndexEntryList entries;
    sortWithEngine(entries);
    EXPECT_TRUE(entries.empty());
    // With no entries, each pass still logs its label, followed by empty brackets.
    for (const char* label : {"Unordered Index List[]", "Indexes ordered by Index Type[]",
                              "Indexes ordered by Entry Length[]", "Indexes ordered by Levensthein[]",
                              "Indexes ordered by Number Of Words[]", "Indexes ordered by Case[]",
                              "resulting ordered indexes[]"})
        EXPECT_EQ(1, logCount(label)) << label;
}

TEST_F(SortingTest, DuplicatesGiveWayToTheFirstEquivalentEntry)
{
    struct Row
    {
        std::string label;
        IndexEntryList input;
        std::vector<std::string> kept;
        // Counts matches with kept entries, not entries removed: one removed entry logs a line for
        // every kept entry it equals.
        int removalLines;
    };
    // Entries of different classes are equal when their entry texts match exactly. Two stems must
    // also share the language, and two alternatives the dictionary, regardless of its case. In the
    // row with stems x and alternatives y and z, both alternatives equal the stem, giving two
    // lines; comparing z with the removed y would give a third.
    const Row rows[] = {
        {"a stem after a direct entry of its text",
         {IndexEntry::makeDirect("casa"), IndexEntry::makeStem("casas", "casa", "es")},
         {"direct casa -> casa"}, 1},
        {"stems of two languages, then a repeated language",
         {IndexEntry::makeStem("can", "can", "es"), IndexEntry::makeStem("can", "can", "en"),
          IndexEntry::makeStem("cans", "can", "es")},
         {"stem can -> can @es", "stem can -> can @en"}, 1},
        {"equal to two kept entries: two lines, one removal",
         {IndexEntry::makeStem("can", "can", "es"), IndexEntry::makeStem("can", "can", "en"),
          IndexEntry::makeDirect("can")},
         {"stem can -> can @es", "stem can -> can @en"}, 2},
        {"direct and directLower of one text",
         {IndexEntry::makeDirect("sol"), IndexEntry::makeDirectLower("SOL")},
         {"direct sol -> sol"}, 1},
        {"texts differ by case",
         {IndexEntry::makeDirect("Sol"), IndexEntry::makeDirect("sol")},
         {"direct Sol -> Sol", "direct sol -> sol"}, 0},
        {"alternatives of one dictionary, ignoring its case",
         {IndexEntry::makeAlternative("a", "x", "Geo"), IndexEntry::makeAlternative("b", "x", "bio"),
          IndexEntry::makeAlternativeLower("C", "x", "GEO")},
         {"alternative a -> x @Geo", "alternative b -> x @bio"}, 1},
        {"a removed entry is not compared with later ones",
         {IndexEntry::makeStem("x", "t", "es"), IndexEntry::makeAlternative("y", "t", "d"),
          IndexEntry::makeAlternative("z", "t", "d")},
         {"stem x -> t @es"}, 2},
        {"a direct entry after a stem of its text goes too",
         {IndexEntry::makeStem("casas", "casa", "es"), IndexEntry::makeDirect("casa")},
         {"stem casas -> casa @es"}, 1},
        {"nothing to remove", {IndexEntry::makeDirect("a"), IndexEntry::makeDirect("b")},
         {"direct a -> a", "direct b -> b"}, 0},
        {"empty", {}, {}, 0},
    };
    for (const Row& row : rows) {
        // The log grows over all rows, so each row is measured against the count before it.
        const std::size_t linesBefore = logLinesWith("SortingStrategy::removeDupplicateEntries").size();
        IndexEntryList entries = row.input;
        // Called without sorting, so the input order alone decides which entry stays, even a stem
        // ahead of a direct entry.
        DefaultSortingStrategy().removeDupplicateEntries(entries);
        EXPECT_EQ(row.kept, shapes(entries)) << row.label;
        EXPECT_EQ(linesBefore + row.removalLines,
                  logLinesWith("SortingStrategy::removeDupplicateEntries").size())
            << row.label;
    }
    // Both lines come from the row where the direct "can" equals two kept stems.
    EXPECT_EQ(2, logCount("removing entry, because found as equivalent: [[direct] index: levenshtein [0] "
                          "primitive [1] lowered [0] alternative [0] word [can] entry [can] numWords [1]"));
}

TEST_F(SortingTest, SortsAlikeWithAndWithoutTheLog)
{
    // Without the log the five passes are made as one; both must agree on
    // every tie, over entries that differ in each key and in several.
    const char* const words[] = {"sol", "Sol", "el sol", "El Sol naciente", "can", "Canci\xC3\xB3n", "casas", "a b c d"};
    const char* const lemmas[] = {"sol", "can", "casa", "canci\xC3\xB3n"};
    IndexEntryList input;
    // The steps are coprime to the array sizes, so all words and lemmas come up, and five kinds
    // against eight words pair every kind with every word. For i = 7 the word is "Sol", the lemma
    // "can", the kind a stem and the language "es".
    for (int i = 0; i < 400; ++i) {
        const std::string w = words[(i * 7) % 8];
        const std::string other = lemmas[(i * 3) % 4];
        switch (i % 5) {
        case 0: input.push_back(IndexEntry::makeDirect(w)); break;
        case 1: input.push_back(IndexEntry::makeDirectLower(w)); break;
        case 2: input.push_back(IndexEntry::makeStem(w, other, i % 2 ? "es" : "en")); break;
        case 3: input.push_back(IndexEntry::makeAlternative(w, other + std::to_string(i % 3), "d" + std::to_string(i % 2))); break;
        default: input.push_back(IndexEntry::makeAlternativeLower(w, other, "d")); break;
        }
    }
    IndexEntryList logged = input;
    sortWithEngine(logged);
    // Proves that the first sort took the logged path; otherwise the comparison below would set
    // one path against itself.
    ASSERT_NE(0, logCount("Indexes ordered by Case"));

    FixtureDir quietFolder;
    std::ofstream(quietFolder.file("logger.conf.xml"))
        << "<logger><level>OVX_LOG_ERROR</level><filename>engine.log</filename></logger>\n";
    // Switches the logger to a folder whose level is too high for the sorting lines, which the
    // logAccepts() check confirms.
    initLogger(quietFolder.path());
    IndexEntryList quiet = input;
    sortWithEngine(quiet);
    EXPECT_FALSE(logAccepts(OVX_LOG_INFO));
    EXPECT_EQ(shapes(logged), shapes(quiet));
    // Guards against a comparison of lists that duplicates have reduced to almost nothing.
    EXPECT_GT(logged.size(), 20u);
}

TEST_F(SortingTest, ManyEntriesKeepTheirOwnStrategies)
{
    IndexEntryList entries;
    // 37 and 3 share no factor, so within 111 steps every text occurs as stem, direct entry and
    // alternative. The stem is one letter away from its text and alternatives rank after direct
    // entries, so a direct entry leads each text and the 300 entries shrink to 37.
    for (int i = 0; i < 300; ++i) {
        const std::string w = "w" + std::to_string(i % 37);
        entries.push_back(i % 3 == 0 ? IndexEntry::makeStem(w + "s", w, i % 2 ? "es" : "en")
                                     : i % 3 == 1 ? IndexEntry::makeDirect(w)
                                                  : IndexEntry::makeAlternative(w, w, "d" + std::to_string(i % 4)));
    }
    sortWithEngine(entries);
    // One direct entry per text survives, and nothing of another class after it.
    EXPECT_EQ(37u, entries.size());
    for (const IndexEntry& e : entries) {
        // Kind and strategy are checked separately, because an entry moved by sorting or removal
        // must take its own strategy along.
        EXPECT_EQ("direct", e.getKind());
        EXPECT_EQ("direct", e.getStrategy()->name());
    }
}

} // namespace
