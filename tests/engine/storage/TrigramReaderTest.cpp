/*
 * Checks three text helpers against inputs with known results: cutting UTF-8 text into overlapping
 * pieces of three characters, splitting a string at a separator, and writing and reading decimal
 * numbers. The tests share no data, but the last one changes the locale of the whole process and
 * has to put it back, because the score test takes its expected text from snprintf, which follows
 * that locale. The table loops compare with EXPECT macros, so one wrong row does not hide the rows
 * after it.
 */
#include "DecimalText.h"
#include "StringUtils.h"
#include "TrigramReader.h"
#include "splitAll.h"

#include <cstring>
#include <gtest/gtest.h>
#include <utf8.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FixtureDir.h"

namespace {

using Trigrams = std::vector<std::string>;

// The results are those of a window of three characters that starts as two line feeds and moves on
// by one character. After a line feed it starts afresh: "ab\nc" gives "\n\na", "\nab", "ab\n" and
// then "\n\nc", so no trigram spans two lines.
TEST(TrigramReader, CutsTextsIntoTrigrams)
{
    struct Row
    {
        const char* name;
        std::string text;
        Trigrams trigrams;
    };
    // A character may be several bytes long. In the \xFF row the first character is that byte with
    // "abcd", then "e" and "f" follow, so seven bytes give three trigrams. The literal is split
    // after \xFF because a hex escape would swallow the letters a to f behind it.
    const Row rows[] = {
        {"four characters", "ab c", {"\n\na", "\nab", "ab ", "b c"}},
        {"blanks in a row count once", "ab  c", {"\n\na", "\nab", "ab ", "b c"}},
        {"blanks and tabs in a row count once", "a \t b", {"\n\na", "\na ", "a b"}},
        {"a tab is kept", "a\tb", {"\n\na", "\na\t", "a\tb"}},
        {"leading blanks are skipped", "  \t\n ab", {"\n\na", "\nab"}},
        {"a line feed closes the line", "ab\nc", {"\n\na", "\nab", "ab\n", "\n\nc"}},
        {"Windows line ends are line feeds", "ab\r\nc", {"\n\na", "\nab", "ab\n", "\n\nc"}},
        {"empty lines are skipped", "ab\n\n\ncd", {"\n\na", "\nab", "ab\n", "\n\nc", "\ncd"}},
        {"a final line feed starts an empty line", "ab\n", {"\n\na", "\nab", "ab\n", "\n\n"}},
        {"one character", "a", {"\n\na"}},
        {"empty text", "", {"\n\n"}},
        {"only blanks and line feeds", "  \n  ", {"\n\n "}},
        {"multi-byte characters", "é ñ", {"\n\né", "\né ", "é ñ"}},
        {"four-byte character", "a\xF0\x9F\x98\x80", {"\n\na", "\na\xF0\x9F\x98\x80"}},
        // An invalid byte takes up to four more bytes with it.
        {"invalid byte", "\xFF" "abcdef", {"\n\n\xFF" "abcd", "\n\xFF" "abcde", "\xFF" "abcdef"}},
        // A sequence cut off by the end of the text ends there.
        {"sequence cut at the end", "a\xE2\x82", {"\n\na", "\na\xE2\x82"}},
        {"invalid byte at the end", "ab\xC3", {"\n\na", "\nab", "ab\xC3"}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.trigrams, TrigramReader::trigramsOf(row.text)) << row.name;
    }
}

// The first carriage return is dropped and the second comes through as a character, so the text
// counts as "a", "\r", "b".
TEST(TrigramReader, ReadsACarriageReturnAfterASkippedOne)
{
    // Only the carriage return before a character is skipped.
    EXPECT_EQ(Trigrams({"\n\na", "\na\r", "a\rb"}), TrigramReader::trigramsOf("a\r\rb"));
}

// The detector lowers a valid text once before cutting it: its trigrams are
// those of the text lowered one trigram at a time.
TEST(TrigramReader, AValidTextLoweredOnceGivesItsTrigramsLowered)
{
    // The equality needs a lowering that treats each character by itself and leaves blanks and
    // line ends alone, since these steer the cutting.
    const std::string texts[] = {
        "\xC3\x81RBOL \xC3\x91" "and\xC3\xBA \xC3\x80\xC3\x89\xC3\x8D\xC3\x93\xC3\x9A\xC3\x9C\xC3\x87 Gro\xC3\x9F "
        "STRASSE",
        "Una L\xC3\x8DNEA\r\nOtra\tL\xC3\xADnea\n\n  \xC3\x87" "A \xF0\x9F\x98\x80 \xE2\x82\xAC 10\xC2\xBA",
        "\xC3\x89\xC3\x89\xC3\x89 \xC3\x83\xC2\x81 \r\r\xC3\x91\r",
        "A",
        "",
    };
    for (const std::string& text : texts) {
        // The rule is claimed for valid text only, as an invalid byte draws its neighbours into
        // one character. A malformed literal ends the test here.
        ASSERT_TRUE(utf8::is_valid(text.begin(), text.end())) << text;
        Trigrams oneByOne = TrigramReader::trigramsOf(text);
        for (std::string& trigram : oneByOne)
            trigram = StringUtils::toLowerCase(trigram);
        EXPECT_EQ(oneByOne, TrigramReader::trigramsOf(StringUtils::toLowerCase(text))) << text;
    }
}

TEST(TrigramReader, NeverReadsPastTheEndOfItsText)
{
    // The text is a prefix of a longer buffer: the bytes after it must not
    // complete the cut-off sequence.
    const std::string buffer = "x\xE2\x82\xAC" "yz";
    const std::string text = buffer.substr(0, 3);
    TrigramReader reader(text);
    std::string character;
    ASSERT_TRUE(reader.readUtf8Char(character));
    EXPECT_EQ("x", character);
    ASSERT_TRUE(reader.readUtf8Char(character));
    EXPECT_EQ("\xE2\x82", character);
    // At the end the read returns false, so a caller must test the result and not the string,
    // which still holds the last character.
    EXPECT_FALSE(reader.readUtf8Char(character));
    EXPECT_EQ("\xE2\x82", character);  // unchanged by the failed read
    EXPECT_FALSE(reader.readUtf8Char(character));

    TrigramReader lone("\r");
    // The carriage return is skipped and nothing follows it, so the read reports the end of the
    // text.
    EXPECT_FALSE(lone.readUtf8Char(character));
}

// Each separator divides two pieces even if one is empty, so n separators give n + 1 pieces: "es
// en" has two and gives "es", "", "en". Empty text is the exception and gives no piece at all.
TEST(SplitAll, KeepsEveryPiece)
{
    struct Row
    {
        std::string text;
        std::vector<std::string> pieces;
    };
    const Row rows[] = {
        {"", {}},
        {"es", {"es"}},
        {"en es ca", {"en", "es", "ca"}},
        {"es ", {"es", ""}},
        {" es", {"", "es"}},
        {"es  en", {"es", "", "en"}},
        {" ", {"", ""}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.pieces, splitAll(row.text, " ")) << "[" << row.text << "]";
    }
}

TEST(DecimalText, ScoresAreWrittenAsStreamsWriteThem)
{
    // %g keeps six significant digits: 0.123456789 becomes 0.123457 and 1234567.0 becomes
    // 1.23457e+06.
    for (double value : {0.0, 1.0, 0.25, 0.00162649, 0.123456789, 1e-05, 1234567.0, 0.2}) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%g", value);
        EXPECT_EQ(expected, DecimalText::formatScore(value)) << value;
    }
}

TEST(DecimalText, ParsesAsAtofDoesInTheCLocale)
{
    struct Row
    {
        const char* text;
        double value;
    };
    // Reading stops at the first byte that cannot belong to the number, so the comma makes "7,5" a
    // 7. Text that holds no number gives 0.
    const Row rows[] = {
        {"-1.5", -1.5}, {"  -2.5xyz", -2.5}, {"+3", 3.0}, {"abc", 0.0}, {"", 0.0}, {"1e-3", 0.001}, {"7,5", 7.0},
    };
    for (const Row& row : rows) {
        EXPECT_DOUBLE_EQ(row.value, DecimalText::parse(row.text)) << row.text;
    }
    // Bytes with a length read alike to the bit, whichever way they take.
    const std::string texts[] = {"-1.5", "  -2.5xyz", "+3", "abc", "", "1e-3", "7,5", "-0.1", "-2.3025850929940455",
                                 "0x1p3", "1e400", "-4.9e-324", "1e-400", std::string("-3.25\0-9", 8), "inf", "-"};
    // The string with a NUL inside is built with its length of 8, since the bare literal would end
    // at the NUL.
    for (const std::string& text : texts) {
        const double expected = DecimalText::parse(text);
        const double read = DecimalText::parse(text.data(), text.size());
        // Comparing bytes tells -0.0 from 0.0, which == would not. Only the agreement of the two
        // calls is checked here, not the value.
        EXPECT_EQ(0, std::memcmp(&expected, &read, sizeof read)) << text << ": " << expected << " != " << read;
    }
}

TEST(DecimalText, IgnoresTheUserLocale)
{
    // A German locale writes and reads 0,25; scores must not. Built on the
    // fly; skipped where the locale sources are missing.
    FixtureDir dir;
    // The slash in the output name makes localedef write to that directory and not to the system's
    // locale archive.
    const std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir.path() + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        GTEST_SKIP() << "localedef cannot build de_DE.UTF-8";
    // LOCPATH has to be set before setlocale, which searches it for a directory with the locale's
    // name.
    setenv("LOCPATH", dir.path().c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        unsetenv("LOCPATH");
        GTEST_SKIP() << "locale not loadable";
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%g", 0.25);
    EXPECT_STREQ("0,25", probe);  // the locale is in force

    EXPECT_EQ("0.25", DecimalText::formatScore(0.25));
    EXPECT_DOUBLE_EQ(0.25, DecimalText::parse("0.25"));
    EXPECT_DOUBLE_EQ(-7.125, DecimalText::parse("-7.125"));

    // The checks above are EXPECT and not ASSERT, so a failure still reaches this point and later
    // tests get the "C" locale back.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
}

}  // namespace
