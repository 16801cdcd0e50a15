/*
 * Checks the entry that carries one text to look up, the word it came from and the figures used to
 * rank it: edit distance, number of words and folded length. The first tests cover those figures
 * on their own, and later ones the factory for each kind, the text form and equality. The last
 * ones cover ownership: each entry holds its own strategy object, which a copy duplicates and a
 * move hands over.
 */
#include "IAppendToResultStrategy.h"
#include "IndexEntry.h"
#include "LevenshteinDistance.h"
#include "SearchResultItem.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(LevenshteinDistance, WorkedExamples)
{
    struct Row { std::string a, b; int expected; };
    // Work is done on bytes: in "cancion" against "canción" the "o" is replaced by the first byte
    // of "ó" and the second is inserted, which makes 2. "abcdef" to "abdcfe" is two swaps of
    // neighbours, so also 2, where single replacements would need 4.
    const Row rows[] = {
        {"abc", "acb", 1},     // a swap of two later neighbours is one step
        {"ab", "ba", 2},       // but not of the first two characters
        {"", "abc", 3},        {"abc", "", 3},       {"", "", 0},
        {"casa", "casa", 0},   {"Casas", "casa", 2}, {"casas", "casa", 1},
        {"kitten", "sitting", 3},
        {"abcd", "abdc", 1},   {"abcdef", "abdcfe", 2},
        {"cancion", "canci\xC3\xB3n", 2},            // bytes, not letters
        {"\xC3\xB1", "n", 2},
        {"\xFF\xFE", "\xFE\xFF", 2},                 // invalid UTF-8 is just bytes
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.expected, levenshteinDistance(row.a, row.b)) << row.a << " / " << row.b;
        // The same pair is measured the other way round, as the distance must not depend on the
        // order of its arguments.
        EXPECT_EQ(row.expected, levenshteinDistance(row.b, row.a)) << row.b << " / " << row.a;
    }
}

TEST(LevenshteinDistance, LongTextsNeedNoQuadraticMemory)
{
    // A full table for two such texts would have 4001 x 4001 cells, about 16 million. The last
    // case compares 200000 with 10 equal letters, so the answer is the 199990 letters to drop.
    const std::string a(4000, 'a');
    std::string b = a;
    b[2000] = 'b';
    EXPECT_EQ(1, levenshteinDistance(a, b));
    EXPECT_EQ(4000, levenshteinDistance(a, std::string(4000, 'c')));
    EXPECT_EQ(199990, levenshteinDistance(std::string(200000, 'x'), std::string(10, 'x')));
}

TEST(IndexEntry, CountsWords)
{
    struct Row { std::string text; int expected; };
    // Blanks at the ends do not count, but each one inside does: "el  perro" has two and gives 3.
    // Text of blanks alone gives 1, and just the empty text gives 0. The literal in "mañana" is
    // split because the "a" after \xB1 would be read as another hex digit.
    const Row rows[] = {
        {"", 0}, {"   ", 1}, {"casa", 1}, {"el perro", 2}, {"el  perro", 3},
        {"  el perro  ", 2}, {"a\tb\nc", 3}, {"ma\xC3\xB1" "ana", 1},
        {"\xC2\xA0", 1},      // a no-break space is no blank byte
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, IndexEntry::countWords(row.text)) << "[" << row.text << "]";
}

TEST(IndexEntry, FoldsTheFirstAccentOfEachKind)
{
    struct Row { std::string text; int expected; };
    // The length is in bytes, less one for the first occurrence of each accented vowel that folds.
    // "ááb" has five bytes and loses one, giving 4; "niño" keeps all five because "ñ" does not
    // fold.
    const Row rows[] = {
        {"", 0},
        {"casa", 4},
        {"canci\xC3\xB3n", 7},                       // canción
        {"\xC3\xA1\xC3\xA1" "b", 4},                 // ááb: only the first á folds
        {"\xC3\xA1\xC3\xA0\xC3\xA9\xC3\xA8\xC3\xAD\xC3\xAF\xC3\xB3\xC3\xB2\xC3\xBA\xC3\xBC", 10},
        {"ni\xC3\xB1o", 5},                          // ñ keeps its two bytes
        {"\xC3\x81rbol", 6},                         // so does a capital Á
        {"ping\xC3\xBCino", 8},                      // pingüino
        {"\xC3\xC3\xA1" "\xC3", 3},                   // stray lead bytes around an á
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, IndexEntry::foldedLength(row.text)) << row.text;
}

// A plain snapshot of an entry, filled by position in the tables and in fieldsOf. Neighbours share
// a type, so changing the order here without changing it there would still compile and compare the
// wrong fields.
struct Fields
{
    std::string kind, word, entry;
    bool lowered, primitive, alternative;
    int levenshtein, numWords, entryLength;
    std::string describe;
};

Fields fieldsOf(const IndexEntry& e)
{
    return {e.getKind(), e.getWord(), e.getEntry(), e.isLowered(), e.isPrimitive(), e.isAlternative(),
            e.getLevenshtein(), e.getNumWords(), e.getEntryLength(), e.getStrategy()->describe()};
}

// Each field has its own check, so a failure names the field that differs and the label names the
// row.
void expectFields(const Fields& expected, const IndexEntry& e, const std::string& label)
{
    const Fields got = fieldsOf(e);
    EXPECT_EQ(expected.kind, got.kind) << label;
    EXPECT_EQ(expected.word, got.word) << label;
    EXPECT_EQ(expected.entry, got.entry) << label;
    EXPECT_EQ(expected.lowered, got.lowered) << label;
    EXPECT_EQ(expected.primitive, got.primitive) << label;
    EXPECT_EQ(expected.alternative, got.alternative) << label;
    EXPECT_EQ(expected.levenshtein, got.levenshtein) << label;
    EXPECT_EQ(expected.numWords, got.numWords) << label;
    EXPECT_EQ(expected.entryLength, got.entryLength) << label;
    EXPECT_EQ(expected.describe, got.describe) << label;
}

TEST(IndexEntry, FactoriesSetTheFieldsOfTheirKind)
{
    struct Row { std::string label; IndexEntry entry; Fields expected; };
    // Word count and length follow the word for alternatives: "nasa espacial" still gives 1 and 4,
    // from "nasa". For stems the length is that of the lemma, with "canción" folded to 7. Lowered
    // is set for a stem when the typed word had capitals: "Casas" gives true and a distance of 2,
    // for the changed "C" and the dropped "s".
    const Row rows[] = {
        {"direct", IndexEntry::makeDirect("Casa"),
         {"direct", "Casa", "Casa", false, true, false, 0, 1, 4, ""}},
        {"directLower", IndexEntry::makeDirectLower("\xC3\x81rbol Viejo"),
         {"directLower", "\xC3\xA1rbol viejo", "\xC3\xA1rbol viejo", true, true, false, 0, 2, 11, ""}},
        {"alternative", IndexEntry::makeAlternative("NASA", "Nasa", "enc"),
         {"alternative", "NASA", "Nasa", false, true, true, 0, 1, 4, " dictionary [enc]"}},
        {"alternativeLower", IndexEntry::makeAlternativeLower("NASA", "nasa espacial", "Enc"),
         {"alternativeLower", "nasa", "nasa espacial", true, true, true, 0, 1, 4, " dictionary [Enc]"}},
        // The distance is taken on the word as typed; the length on the lemma.
        {"stem Casas", IndexEntry::makeStem("Casas", "casa", "es"),
         {"stem", "casas", "casa", true, false, false, 2, 1, 4, " language [es]"}},
        {"stem lower", IndexEntry::makeStem("canciones", "canci\xC3\xB3n", "es"),
         {"stem", "canciones", "canci\xC3\xB3n", false, false, false, 4, 1, 7, " language [es]"}},
        {"stem empty language", IndexEntry::makeStem("dogs", "dog", ""),
         {"stem", "dogs", "dog", false, false, false, 1, 1, 3, " language []"}},
    };
    for (const Row& row : rows)
        expectFields(row.expected, row.entry, row.label);
}

TEST(IndexEntry, TextForm)
{
    // Flags print as 0 or 1, and the strategy's description comes just before the line feed. That
    // closing line feed is what lets listToString join entries without a separator.
    EXPECT_EQ("[direct] index: levenshtein [0] primitive [1] lowered [0] alternative [0] word [sol] "
              "entry [sol] numWords [1]\n",
              IndexEntry::makeDirect("sol").toString());
    EXPECT_EQ("[stem] index: levenshtein [2] primitive [0] lowered [1] alternative [0] word [casas] "
              "entry [casa] numWords [1] language [es]\n",
              IndexEntry::makeStem("Casas", "casa", "es").toString());
    EXPECT_EQ("[alternativeLower] index: levenshtein [0] primitive [1] lowered [1] alternative [1] "
              "word [madrid] entry [Madrid] numWords [1] dictionary [geo]\n",
              IndexEntry::makeAlternativeLower("madrid", "Madrid", "geo").toString());

    const IndexEntryList list = {IndexEntry::makeDirect("a"), IndexEntry::makeDirect("b")};
    EXPECT_EQ(list[0].toString() + list[1].toString(), IndexEntry::listToString(list));
    EXPECT_EQ("", IndexEntry::listToString({}));
}

TEST(IndexEntry, EqualityNeedsTheSameTextAndEquivalentStrategies)
{
    struct Row { IndexEntry later, earlier; bool expected; };
    // The words do not matter: "casas" and "casitas" with lemma "casa" are equal. Bindings clash
    // when both name a language or both name a dictionary and the names differ; dictionary names
    // ignore case. A stem against a direct entry or an alternative does not clash.
    const Row rows[] = {
        {IndexEntry::makeDirect("casa"), IndexEntry::makeDirect("casa"), true},
        {IndexEntry::makeDirectLower("Casa"), IndexEntry::makeDirect("casa"), true},
        {IndexEntry::makeDirect("Casa"), IndexEntry::makeDirect("casa"), false},
        {IndexEntry::makeStem("casas", "casa", "es"), IndexEntry::makeDirect("casa"), true},
        {IndexEntry::makeStem("casas", "casa", "es"), IndexEntry::makeStem("cases", "casa", "ca"), false},
        {IndexEntry::makeStem("casas", "casa", "es"), IndexEntry::makeStem("casitas", "casa", "es"), true},
        {IndexEntry::makeAlternative("x", "casa", "Geo"), IndexEntry::makeAlternative("y", "casa", "gEO"), true},
        {IndexEntry::makeAlternative("x", "casa", "geo"), IndexEntry::makeAlternative("x", "casa", "bio"), false},
        {IndexEntry::makeAlternative("x", "casa", "geo"), IndexEntry::makeStem("casas", "casa", "es"), true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, row.later.equals(row.earlier))
            << row.later.toString() << row.earlier.toString();
}

TEST(IndexEntry, CopiesOwnTheirStrategies)
{
    IndexEntry original = IndexEntry::makeStem("casas", "casa", "es");
    // Kept to tell the original strategy object from its duplicates by address, since their text
    // is the same.
    const IAppendToResultStrategy* first = original.getStrategy();
    {
        // The copies live in an inner block, so their strategies are gone when the original is
        // read again below. A shared strategy would be dangling by then.
        IndexEntry copy(original);
        EXPECT_NE(first, copy.getStrategy());
        EXPECT_EQ(original.toString(), copy.toString());
        EXPECT_TRUE(copy.equals(original));

        IndexEntry assigned = IndexEntry::makeDirect("x");
        assigned = original;
        EXPECT_NE(first, assigned.getStrategy());
        EXPECT_EQ(original.toString(), assigned.toString());
        const IndexEntry& same = assigned;
        assigned = same;  // self-assignment keeps the strategy
        EXPECT_EQ(original.toString(), assigned.toString());
    }
    EXPECT_EQ(first, original.getStrategy());
    EXPECT_EQ(" language [es]", original.getStrategy()->describe());

    // A move passes on the same strategy object, so the address is unchanged. The original is not
    // used after this.
    IndexEntry moved(std::move(original));
    EXPECT_EQ(first, moved.getStrategy());

    IndexEntryList list;
    // Fifty insertions make the vector grow several times, so the entries are also relocated along
    // the way.
    for (int i = 0; i < 50; ++i)
        list.push_back(IndexEntry::makeAlternative("w" + std::to_string(i), "a", "d"));
    IndexEntryList copies = list;
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_NE(list[i].getStrategy(), copies[i].getStrategy());
        EXPECT_EQ(" dictionary [d]", copies[i].getStrategy()->describe());
    }
}

TEST(IndexEntry, RunHandsItsTextToTheStrategy)
{
    // No dictionaries: nothing to append, and no crash.
    std::vector<SearchResultItem> results;
    // The dictionary set is empty and the limit is 10, so the strategy runs but has nowhere to
    // look.
    IndexEntry::makeDirect("casa").run(results, {}, 10);
    EXPECT_TRUE(results.empty());
}

} // namespace
