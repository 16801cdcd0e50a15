#include "StopWordDictionary.h"
#include "TempEngineLog.h"
#include "preProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Row
{
    const char* word;
    std::string context;
    std::string expected;
};

std::string repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(PreProcess, NormalisesWordAndContext)
{
    TempEngineLog log;
    StopWordDictionary stopWords({"de", "of", "the"});
    const Row rows[] = {
        // Capitalised because it opens a sentence, or because it is a name.
        {"Casa", "Vivo aqu\u00ED. <w> de Juan, 2 / 3 partes.", "Casa||Vivo aqu\u00ED . <w> de Juan , 2/3 partes ."},
        {"Casa", "Vivo aqu\u00ED. <w> de piedra, 2 / 3 partes.", "casa||Vivo aqu\u00ED . <w> de piedra , 2/3 partes ."},
        {"House", "<w> of the rising sun", "house||<w> of the rising sun"},
        {"house", "the white <w> of the street", "house||the white <w> of the street"},
        // Apostrophes: elided article, trailing apostrophe, lone apostrophe.
        {"l'home", "Vaig veure <w> alt", "home||Vaig veure l'<w> alt"},
        {"aigua'", "", "aigua||<w> '"},
        {"'", "", "||<w> '"},
        {"rock'n'roll", "", "rock||<w>'n ' roll"},
        {"'hola'", "", "hola||<w>"},
        // In the context, apostrophes beside a blank or at an end are set
        // apart; those inside a word stay.
        {"x", "don't  stop  <w>  now", "x||don't stop <w> now"},
        {"x", "it 's <w>", "x||it ' s <w>"},
        {"x", "<w> dogs' food", "x||<w> dogs ' food"},
        {"x", "'tis <w>", "x||' tis <w>"},
        {"x", "say 'hi' <w>", "x||say ' hi'<w>"},
        {"x", "a\t'b <w>", "x||a ' b <w>"},
        {"x", "l' <w>", "x||l'<w>"},
        {"x", "rock'n'roll <w> d'", "x||rock'n'roll <w> d '"},
        // Empty, unmarked and doubly marked contexts.
        {"house", "", "house||<w>"},
        {"x", "abc def", "x||abc def <w>"},
        {"x", "a <w> b <w> c", "x||a <w> b"},
        // Words in several parts and words with marks.
        {"New York", "", "New||<w> York"},
        {"(", "", "(||<w>"},
        {"(hola", "", "(||<w> hola"},
        {"hola)", "", "hola||<w> )"},
        {"a<b", "", "a||<w> < b"},
        // Line breaks: only a pair of line feed and carriage return is a blank.
        {"a\nb", "", "a\nb||<w>"},
        {"a\rb", "", "a\rb||<w>"},
        {"a\n\rb", "", "a||<w> b"},
        {"a\r\nb", "", "a||<w> b"},
        {"x", "uno\r\ndos <w>", "x||uno dos <w>"},
        // Vertical lines and other marks are set apart in the context.
        {"x", "a||b <w> c", "x||a | | b <w> c"},
        {"x", "(a) <w>; b!", "x||( a ) <w> ; b !"},
        {"x", "a\u00A0b\tc <w>", "x||a b c <w>"},
        {"x", "a<b <w>", "x||a < b <w>"},
        {"x", "\u00BFqu\u00E9 <w>? \u00ABb\u00BB", "x||\u00BF qu\u00E9 <w> ? \u00AB b \u00BB"},
        // A stray lead byte before a two-byte mark.
        {"x", "\xC2\u00BF <w>", "x||\xC2 \u00BF <w>"},
        // Numbers joined across "/", "\" and "-", also to the word's place.
        {"casa", "la <w> - 3 (vieja)", "casa||la <w>-3 ( vieja )"},
        {"nota", "ver 5 \\ 6 y <w>", "nota||ver 5\\6 y <w>"},
        {"p", "2 / <w>", "p||2/<w>"},
        {"p", "a/b <w> 10 - 12", "p||a / b <w> 10-12"},
        {"ok", "\u00B7 <w>", "ok||\u00B7<w>"},
        // A lone slash or hyphen moves to the word in front of it.
        {"/", "a 90 km <w> h", "km||a 90 <w> / h"},
        {"-", "pre <w> post", "pre||<w>-post"},
        {"/", "", "/||"},
        {"/", "<w> h", "/||<w> h"},
        {"-", "h <w>", "-||h <w>"},
        {"/", "/ / / <w> x", "/||<w> ///x "},
        // Runs of blanks, and contexts of blanks alone.
        {"x", "   ", "x||<w>"},
        {"x", "  <w>  ", "x||<w>"},
        {"x", "<w>  3  -  4 '", "x||<w> 3-4 '"},
        {"x", "<w>\t\t5", "x||<w> 5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("[") + row.word + "] in [" + row.context + "]");
        preProcess preprocessor(&stopWords);
        EXPECT_EQ(row.expected, preprocessor.process(row.context, row.word));
        const auto parts = preprocessor.processParts(row.context, row.word);
        EXPECT_EQ(row.expected, parts.first + "||" + parts.second);
    }
}

TEST(PreProcess, LoneMarkKeepsWordWhenContextIsUnusable)
{
    // Handing on an unmarked context, or one holding "||", would search the
    // context instead of the word; the mark is kept in the normalised context.
    TempEngineLog log;
    StopWordDictionary stopWords;
    const Row rows[] = {
        {"/", "abc", "/||abc <w>"},
        {"-", "km", "-||km <w>"},
        {"/", "x||y <w>", "/||x | | y <w>"},
        {"/", "<w> a||b", "/||<w> a | | b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("[") + row.word + "] in [" + row.context + "]");
        preProcess preprocessor(&stopWords);
        EXPECT_EQ(row.expected, preprocessor.process(row.context, row.word));
    }
}

TEST(PreProcess, RetargetingNestsOnlySoDeep)
{
    TempEngineLog log;
    StopWordDictionary stopWords;
    preProcess preprocessor(&stopWords);
    // Thousands of lone slashes in front of a slash: each one would nest a call.
    const std::string context = repeat("/ ", 3000) + "<w> x";
    // The depth is bounded by count, not by time: a slow or sanitizer build
    // takes longer but nests no deeper.
    const auto parts = preprocessor.processParts(context, "/");
    EXPECT_EQ("/", parts.first);
    EXPECT_NE(std::string::npos, parts.second.find("<w>"));
    EXPECT_EQ(std::string::npos, parts.second.find("||"));
    // The slashes behind the word grow by one per nested call: 16 of them.
    EXPECT_NE(std::string::npos, parts.second.find("<w>" + repeat(" /", 16) + " x"));
    EXPECT_EQ(std::string::npos, parts.second.find("<w>" + repeat(" /", 17)));
}

TEST(PreProcess, BadInputNeverBreaksTheResult)
{
    TempEngineLog log;
    StopWordDictionary stopWords({"de"});
    const std::string longText = repeat("Vivo aqu\u00ED, l'home 2 / 3 \"cosa\" | <b> ", 200);
    const std::pair<std::string, std::string> rows[] = {
        {"", ""},
        {"", "a <w> b"},
        {"Casa", "null"},
        {"Casa", "<w>"},
        {"Casa", "<w><w><w>"},
        {"Casa", "<<w>w>"},
        {"<w>", "a <w> b"},
        {"\xFF\xFE", "\xC3 <w> \xE2\x82"},
        {"Caf\xC3", "Fin. <w> \xF0\x9F"},
        {"\xC2", "\xC2\xA0<w>\xC2"},
        {std::string("a\0b", 3), std::string("x\0<w>\0y", 7)},
        {"\x01\x02\x1B", "\x7F\b <w> \a\x1F"},
        {"\t\v\f", "\f\v <w> \t"},
        {"|", ""},
        {"||", "|| <w> ||"},
        {"'''", "''' <w> '''"},
        {longText, longText + "<w>" + longText},
        {"Casa", repeat("<w> ", 2000)},
        {repeat("'", 5000), ""},
        {repeat("a ", 3000), repeat("\r\n", 3000) + "<w>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first.substr(0, 40) + " in [" + row.second.substr(0, 40) + "]");
        preProcess preprocessor(&stopWords);
        std::string result;
        ASSERT_NO_THROW(result = preprocessor.process(row.second, row.first));
        const auto parts = preprocessor.processParts(row.second, row.first);
        EXPECT_EQ(result, parts.first + "||" + parts.second);
        EXPECT_NE(std::string::npos, parts.second.find("<w>"));
        EXPECT_EQ(std::string::npos, parts.first.find("||"));
        EXPECT_EQ(std::string::npos, parts.second.find("||"));
    }
}

TEST(PreProcess, LogsTheSentenceStartDecision)
{
    TempEngineLog log;
    StopWordDictionary stopWords({"de"});
    preProcess preprocessor(&stopWords);
    preprocessor.process("Vivo aqu\u00ED. <w> grande", "Casa");
    preprocessor.process("<w> Party", "House");
    const std::string text = log.text();
    const std::string frame(51, '=');
    EXPECT_NE(std::string::npos,
              text.find("preProcess:" + frame + "\n"));
    EXPECT_NE(std::string::npos,
              text.find("preProcess:BEGINNING SPECIFICATION FOR WORDATBEGINNINGOFSENTENCE\n"));
    EXPECT_NE(std::string::npos,
              text.find("preProcess:Does apply to the specification?[true. Word should be lowercased]\n"));
    EXPECT_NE(std::string::npos,
              text.find("preProcess:Does apply to the specification?[false. Word should remain with the same case]\n"));
    EXPECT_NE(std::string::npos, text.find("preProcess:END OF SPECIFICATION FOR WORDATBEGINNINGOFSENTENCE\n"));
}
