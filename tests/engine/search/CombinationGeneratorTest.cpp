/*
 * Checks how a word and its context, where "<w>" marks the word's place, become a list of short
 * token windows around that word. One table compares whole lists, order included; another feeds
 * long, malformed and control-character input and checks bounds instead of exact text. The
 * remaining tests look at the log lines the generator writes, at the empty word and at a null
 * stop-word dictionary.
 */
#include "CombinationGenerator.h"
#include "StopWordDictionary.h"
#include "TempEngineLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using List = std::vector<std::string>;

std::string repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Counts blanks and adds one, so "a 90 km" gives 3. Empty text also gives 1, which is why the
// caller checks for emptiness separately.
std::size_t tokenCount(const std::string& text)
{
    std::size_t count = 1;
    for (char c : text)
        count += c == ' ';
    return count;
}

} // namespace

TEST(CombinationGenerator, WindowsAroundTheWord)
{
    TempEngineLog log;
    StopWordDictionary stopWords({"de", "of", "the"});
    // The lists follow one order: the bare word, windows growing to the left, then, from the
    // widest left side to none, windows growing to the right. No window passes four tokens, so in
    // the first row "white house of the" ends its run and "the white house of the" is absent.
    // Punctuation counts as a token: ". casa de piedra" is already full.
    const struct
    {
        const char* word;
        const char* context;
        List expected;
    } rows[] = {
        {"house", "the white <w> of the street",
         {"house", "white house", "the white house", "the white house of", "white house of",
          "white house of the", "house of", "house of the", "house of the street"}},
        {"Casa", "Vivo aqu\u00ED. <w> de piedra, 2 / 3 partes.",
         {"casa", ". casa", "aqu\u00ED . casa", "Vivo aqu\u00ED . casa", "aqu\u00ED . casa de", ". casa de",
          ". casa de piedra", "casa de", "casa de piedra", "casa de piedra ,"}},
        {"house", "", {"house"}},
        {"house", "<w> of the rising sun", {"house", "house of", "house of the", "house of the rising"}},
        {"house", "white <w>", {"house", "white house"}},
        {"l'home", "Vaig veure <w> alt",
         {"l'home", "veure l'home", "Vaig veure l'home", "Vaig veure l'home alt", "veure l'home alt",
          "l'home alt"}},
        {"casa", "la <w> - 3", {"casa-3", "la casa-3"}},
        {"'", "", {"<w> '"}},
        {"/", "<w> h", {"/", "/ h"}},
        {"/", "a 90 km <w> h", {"km", "90 km", "a 90 km", "a 90 km /", "90 km /", "90 km / h", "km /", "km / h"}},
        {"fin", "Era el <w>.", {"fin", "el fin", "Era el fin", "Era el fin .", "el fin .", "fin ."}},
        // Vertical lines are tokens like any other mark; the list keeps them whole.
        {"x", "a <w> | b", {"x", "a x", "a x |", "a x | b", "x |", "x | b"}},
        {"|", "", {"|"}},
        {"|", "a <w> b", {"|", "a |", "a | b", "| b"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("[") + row.word + "] in [" + row.context + "]");
        CombinationGenerator generator(row.word, row.context);
        EXPECT_EQ(row.expected, generator.generate(&stopWords));
    }
}

TEST(CombinationGenerator, LogsTheCombinationString)
{
    TempEngineLog log;
    StopWordDictionary stopWords({"of", "the"});
    CombinationGenerator("house", "the white <w> of").generate(&stopWords);
    const std::string text = log.text();
    // Each element is spelled as std::string because a braced list in a range-for needs one common
    // element type. The lines are searched one by one, so their order in the log is not checked.
    // In the combinations line "||" follows each item, the last one too.
    for (const std::string& line :
         {"CombinationGenerator::generate:" + std::string(36, '=') + "\n",
          std::string("CombinationGenerator::generate:BEGINNING OF COMBINATIONS GENERATION\n"),
          std::string("CombinationGenerator::generate:BEGINNING OF PREPROCESSING\n"),
          std::string("CombinationGenerator::generate:preparing to preprocess Word[house] Context[the white <w> of]\n"),
          std::string("CombinationGenerator::generate:resulting preprocessed Word[house] Context[the white <w> of]\n"),
          std::string("CombinationGenerator::generate:END OF PREPROCESSING\n"),
          std::string("CombinationGenerator::generate:resulting combinations[house||white house||the white house||"
                      "the white house of||white house of||house of||]\n"),
          std::string("CombinationGenerator::generate:END OF COMBINATIONS GENERATION\n")})
        EXPECT_NE(std::string::npos, text.find(line)) << line;
}

TEST(CombinationGenerator, AtMostTenShortCombinationsWhateverTheInput)
{
    TempEngineLog log;
    StopWordDictionary stopWords({"de"});
    const std::string longSide = repeat("uno dos, tres. \"cuatro\" l'cinc | ", 250);
    // The row with embedded null characters passes explicit lengths, 3 and 7, since a string built
    // from the bare literal would end at the first null.
    const std::pair<std::string, std::string> rows[] = {
        {"casa", longSide + "<w> " + longSide},
        {"Casa", "null"},
        {"Casa", "<w>"},
        {"Casa", "abc def"},
        {"Casa", repeat("<w> ", 1000)},
        {"\xFF\xFE", "\xC3 <w> \xE2\x82"},
        {std::string("a\0b", 3), std::string("x\0<w>\0y", 7)},
        {"\x01\x1B", "\x7F\b <w> \a"},
        {"-", "- - - <w> -"},
        {"/", repeat("/ ", 2000) + "<w> /"},
        {repeat("x ", 2000), "a <w> b"},
    };
    for (const auto& row : rows) {
        // The labels are cut to 40 bytes, as some of these words and contexts run to thousands.
        SCOPED_TRACE(row.first.substr(0, 40) + " in [" + row.second.substr(0, 40) + "]");
        List combinations;
        ASSERT_NO_THROW(combinations = CombinationGenerator(row.first, row.second).generate(&stopWords));
        EXPECT_FALSE(combinations.empty());
        // Windows of one to four tokens that contain the word number 1 + 2 + 3 + 4 = 10, so ten is
        // the most a context can give.
        EXPECT_LE(combinations.size(), 10u);
        for (const std::string& combination : combinations) {
            EXPECT_FALSE(combination.empty());
            EXPECT_LE(tokenCount(combination), 4u) << combination;
        }
    }
    // A word deep in a long context has every neighbour it can have.
    EXPECT_EQ(10u, CombinationGenerator("casa", longSide + "<w> " + longSide).generate(&stopWords).size());
}

TEST(CombinationGenerator, EmptyWordHasNoCombinations)
{
    TempEngineLog log;
    StopWordDictionary stopWords;
    EXPECT_TRUE(CombinationGenerator("", "").generate(&stopWords).empty());
    // With an empty word the context makes no difference, and neither does a null dictionary.
    EXPECT_TRUE(CombinationGenerator("", "a <w> b").generate(&stopWords).empty());
    EXPECT_TRUE(CombinationGenerator("", "a <w> b").generate(nullptr).empty());
    // Without a stop-word dictionary every token is a content word: "of" is
    // not capitalised, so the word at the start is lower-cased.
    EXPECT_EQ((List{"house", "house of", "house of Commons"}),
              CombinationGenerator("House", "<w> of Commons").generate(nullptr));
}
