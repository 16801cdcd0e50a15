/*
 * Pins down the behaviour of the StringUtils functions, mostly through tables of inputs and
 * expected results that a loop runs through the function under test. Many rows hold odd corners
 * (empty input, invalid UTF-8, a delimiter at the end), so a change there shows up as a failing
 * row. For the decompression tests, deflateRaw packs text with zlib and inflate hands the stream
 * to inflateRaw and takes ownership of the buffer it returns. The tests share no state and can run
 * in any order.
 */
#include "FixtureDir.h"
#include "StringUtils.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <re2/re2.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace StringUtils;
using Pieces = std::vector<std::string>;

namespace
{
// Puts each piece in quotes so that empty pieces stay visible in a failure message: {"a", ""}
// gives ['a' '' ].
std::string show(const Pieces& pieces)
{
    std::string out = "[";
    for (const std::string& p : pieces)
        out += "'" + p + "' ";
    return out + "]";
}

// Raw deflate (no zlib header), optionally against a preset dictionary.
std::string deflateRaw(const std::string& plain, const std::string& dictionary = "")
{
    z_stream zs{};
    // The negative window bits ask zlib for a raw stream with a 32 KB window. EXPECT is used
    // because ASSERT can't return from a function that has a result.
    EXPECT_EQ(Z_OK, deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY));
    // The dictionary has to be set before the first deflate call. A raw stream doesn't record that
    // it used one, so the reader must be given the same bytes.
    if (!dictionary.empty())
        deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(dictionary.data()),
                             static_cast<uInt>(dictionary.size()));
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH must reach
    // Z_STREAM_END.
    std::string out(deflateBound(&zs, plain.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    zs.avail_in = static_cast<uInt>(plain.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(Z_STREAM_END, deflate(&zs, Z_FINISH));
    // Cuts the worst-case buffer down to the bytes written; left longer, the stream would be
    // followed by zero bytes.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Result of one inflateRaw call. The buffer is released with free, not delete. The size starts at
// an arbitrary non-zero value, so that a size of 0 after a failure shows that inflateRaw set it.
struct Inflated
{
    std::unique_ptr<char, decltype(&std::free)> data{nullptr, &std::free};
    std::size_t size = 12345;
};

Inflated inflate(const std::string& packed, const std::string& dictionary = "")
{
    Inflated r;
    r.data.reset(inflateRaw(packed.data(), packed.size(),
                            dictionary.empty() ? nullptr : dictionary.data(), dictionary.size(),
                            r.size));
    return r;
}
} // namespace

// The two functions part ways on an empty search text: contains says yes, while findSubstring
// gives npos, even when the text is empty too.
TEST(StringUtils, FindAndContains)
{
    const std::size_t npos = std::string::npos;
    struct Row { std::string text, part; bool contains; std::size_t index; };
    const Row rows[] = {
        {"casa", "as", true, 1},
        {"casa", "a", true, 1},
        {"casa", "x", false, npos},
        {"casa", "", true, npos},   // contains: yes; index: "not found"
        {"", "", true, npos},
        {"", "a", false, npos},
        {"abc", "abcd", false, npos},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text + " / " + r.part);
        EXPECT_EQ(r.contains, contains(r.text, r.part));
        EXPECT_EQ(r.index, findSubstring(r.text, r.part));
    }
}

// Trimming has to go by the six ASCII whitespace characters. The last byte of "à" is 0xA0, a
// no-break space in Latin-1, and stripping it would cut the character in half. Zero bytes stay as
// well; their row gives an explicit length because a plain literal would end at the first one.
TEST(StringUtils, TrimStripsOnlyAsciiWhitespace)
{
    struct Row { std::string in, out; };
    const Row rows[] = {
        {"  casa  ", "casa"},
        {"\t\n\v\f\r casa \r\n", "casa"},
        {"a b", "a b"},
        {"   ", ""},
        {"", ""},
        {"voilà", "voilà"},                    // ends in byte 0xA0
        {"\xc2\x85x\xc2\x85", "\xc2\x85x\xc2\x85"}, // U+0085 is not stripped
        {std::string("\0a\0", 3), std::string("\0a\0", 3)},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.out, trim(r.in)) << "input: " << r.in;
}

// Matches are taken from left to right without overlap, and the search goes on behind the inserted
// text. In "aab", replacing "ab" by "b" gives "ab"; a rescan would shrink that to "b", and
// replacing "a" by "aa" would have no end.
TEST(StringUtils, ReplaceFirstAndAll)
{
    struct Row { std::string text, from, to, first, all; };
    const Row rows[] = {
        {"aab", "ab", "b", "ab", "ab"},        // inserted text is not rescanned
        {"aa", "a", "aa", "aaa", "aaaa"},
        {"a-b-c", "-", "||", "a||b-c", "a||b||c"},
        {"abc", "x", "y", "abc", "abc"},
        {"abc", "", "X", "Xabc", "abc"},       // empty from: front insert / unchanged
        {"", "a", "b", "", ""},
        {"aaaa", "aa", "b", "baa", "bb"},
        {"abab", "ab", "", "ab", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text + " " + r.from + " -> " + r.to);
        EXPECT_EQ(r.first, replaceFirst(r.text, r.from, r.to));
        EXPECT_EQ(r.all, replaceAll(r.text, r.from, r.to));
    }
}

TEST(StringUtils, SplitQuirks)
{
    // With keepEmpty, an empty piece comes from a delimiter at the start, or from the first
    // delimiter when it also ends the text. So "a," gives "a" and "", but "a,b," drops the last
    // empty piece, and the gap in "a,,b" is dropped as well. Without keepEmpty, a text made of
    // delimiters alone comes back whole.
    struct Row { std::string text, delimiter; bool keepEmpty; Pieces expected; };
    const Row rows[] = {
        {"a,b", ",", false, {"a", "b"}},
        {"a,b", ",", true, {"a", "b"}},
        {",a", ",", false, {"a"}},
        {",a", ",", true, {"", "a"}},
        {"a,", ",", false, {"a"}},
        {"a,", ",", true, {"a", ""}},
        {"a,,b", ",", false, {"a", "b"}},
        {"a,,b", ",", true, {"a", "b"}},
        {"a,b,", ",", true, {"a", "b"}},       // only the first delimiter may end the text
        {",a,", ",", true, {"", "a"}},
        {",", ",", false, {","}},              // no piece: the whole text
        {",", ",", true, {"", ""}},
        {",,,", ",", false, {",,,"}},
        {",,,", ",", true, {""}},
        {"abc", ",", true, {"abc"}},
        {"", ",", true, {}},
        {"abc", "", false, {"abc"}},
        {"a||b||", "||", false, {"a", "b"}},   // join's output splits back
        {"a||b||", "||", true, {"a", "b"}},
        {"a||", "||", true, {"a", ""}},
        {"x|y", "||", false, {"x|y"}},
    };
    // The streamed message is evaluated only on a failure, so the second split call costs nothing
    // when the row passes.
    for (const Row& r : rows)
        EXPECT_EQ(r.expected, split(r.text, r.delimiter, r.keepEmpty))
            << "'" << r.text << "' keep=" << r.keepEmpty << " got "
            << show(split(r.text, r.delimiter, r.keepEmpty));
}

// join puts the delimiter behind each piece, the last included. That is why {""} gives "||" while
// an empty list gives "".
TEST(StringUtils, JoinAndSubVector)
{
    EXPECT_EQ("a||b||", join({"a", "b"}, "||"));
    EXPECT_EQ("", join({}, "||"));
    EXPECT_EQ("||", join({""}, "||"));
    EXPECT_EQ("ab", join({"a", "b"}, ""));

    const Pieces list = {"a", "b", "c", "d"};
    struct Row { std::size_t start, count; Pieces expected; };
    // A start at or past the end gives an empty list, and the count is cut to what is left. With
    // npos as count, start + count would wrap round (2 + npos is 1), so the limit can't be worked
    // out by a plain sum.
    const Row rows[] = {
        {0, 2, {"a", "b"}},
        {1, 10, {"b", "c", "d"}},
        {3, 1, {"d"}},
        {4, 1, {}},
        {99, 3, {}},
        {0, 0, {}},
        {2, std::string::npos, {"c", "d"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.expected, subVector(list, r.start, r.count)) << r.start << "," << r.count;
}

// Beyond ASCII, only letters in the table change case; others pass through, so "Ôté" is its own
// lower case and isLowerCase accepts it. Á is the byte pair C3 81 and á is C3 A1: in C3 C3 81 C3
// the stray first byte must not swallow the second, or the pair behind it would be missed.
TEST(StringUtils, CaseMappingUsesAccentTable)
{
    struct Row { std::string in, lower, upper; };
    const Row rows[] = {
        {"ÀRBOL Ñ", "àrbol ñ", "ÀRBOL Ñ"},
        {"ôr", "ôr", "ôR"},                    // ô is not in the table
        {"áàéèíïóòúüñç", "áàéèíïóòúüñç", "ÁÀÉÈÍÏÓÒÚÜÑÇ"},
        {"ÁÀÉÈÍÏÓÒÚÜÑÇ", "áàéèíïóòúüñç", "ÁÀÉÈÍÏÓÒÚÜÑÇ"},
        {"Ôté", "Ôté", "ÔTÉ"},
        {"MiXeD 123 !", "mixed 123 !", "MIXED 123 !"},
        {"", "", ""},
        {"\xff\xfe\xc3", "\xff\xfe\xc3", "\xff\xfe\xc3"}, // invalid UTF-8 passes through
        {"\xc3\xc3\x81\xc3", "\xc3\xc3\xa1\xc3", "\xc3\xc3\x81\xc3"}, // a stray lead byte before Á
        {"\xc3\x81\x81\xc3\x9e", "\xc3\xa1\x81\xc3\x9e", "\xc3\x81\x81\xc3\x9e"}, // Þ is not in the table
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.lower, toLowerCase(r.in)) << r.in;
        EXPECT_EQ(r.upper, toUpperCase(r.in)) << r.in;
        // isLowerCase has no column of its own: it must say yes exactly when lowering leaves the
        // text as it was, which includes empty text and invalid UTF-8.
        EXPECT_EQ(r.lower == r.in, isLowerCase(r.in)) << r.in;
        EXPECT_TRUE(isLowerCase(r.lower)) << r.in;
    }
}

TEST(StringUtils, CapitalizeAndIsCapitalized)
{
    // Leading spaces are skipped to reach the first letter, but a tab is not, and a first letter
    // outside ASCII stays as it is.
    struct Cap { std::string in, out; };
    const Cap caps[] = {
        {"casa", "Casa"}, {"  casa", "  Casa"}, {"\tcasa", "\tcasa"},
        {"1casa", "1casa"}, {"ñu", "ñu"}, {"", ""}, {"   ", "   "},
    };
    for (const Cap& c : caps)
        EXPECT_EQ(c.out, capitalizeFirst(c.in)) << c.in;

    // One capital at the front counts, all capitals don't. A digit followed by a small letter
    // passes, digits alone fail, and a word starting with an accented capital is not taken as
    // capitalized.
    struct Row { std::string word; bool capitalized; };
    const Row rows[] = {
        {"Casa", true}, {"casa", false}, {"CASA", false}, {"123", false},
        {"Ñandú", false}, {"1a", true}, {"'Casa'", true}, {"Über", false},
        {"", false}, {"\xc3", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.capitalized, isCapitalized(r.word)) << r.word;
    // Invalid UTF-8: any answer, but no crash.
    isCapitalized("\xff" "abc");
    // A euro sign without its third byte, so a decoder that trusts the lead byte would read past
    // the end. The literal in the call before is split because "abc" would otherwise be read as
    // part of the hex escape.
    isCapitalized("abc\xe2\x82");
}

TEST(StringUtils, IsNumeric)
{
    // The text has to start with a digit. After it, punctuation and characters outside ASCII are
    // accepted, even the letter é, while ASCII letters, blanks and line ends are not.
    struct Row { std::string text; bool numeric; };
    const Row rows[] = {
        {"2012", true}, {"3,5", true}, {"10%", true}, {"12a", false}, {"1 2", false},
        {"", false}, {"a12", false}, {"7€", true}, {"7é", true}, {"12\n", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.numeric, isNumeric(r.text)) << r.text;
}

// Replacement goes by character, not by byte: "l'été" has seven bytes and comes back with five,
// since each two-byte é turns into a single blank. Offsets into the input therefore don't fit the
// result.
TEST(StringUtils, NonAlnumToBlank)
{
    struct Row { std::string in, out; };
    const Row rows[] = {
        {"l'été", "l  t "},                    // é counts as one character
        {"abc123", "abc123"},
        {"a-b_c", "a b c"},
        {"ñ", " "},
        {"", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.out, nonAlnumToBlank(r.in)) << r.in;
    // Invalid UTF-8 must not crash; ASCII letters around it survive.
    const std::string odd = nonAlnumToBlank("a\xff" "b\xc3");
    // How many blanks the broken bytes turn into is left open; only the letters are checked.
    EXPECT_EQ('a', odd.front());
    EXPECT_NE(std::string::npos, odd.find('b'));
}

TEST(StringUtils, NormalizeQuotes)
{
    // Besides look-alike modifier letters, the rows cover quotation marks whose UTF-8 bytes were
    // once read as Windows-1252. The right single quote is E2 80 99, which then shows as U+00E2
    // U+20AC U+2122, and must become a plain apostrophe.
    struct Row { std::string in, out; };
    const Row rows[] = {
        {"l\u02BCeau", "l'eau"},
        {"\u02B9\u02BB\u02BD\u02BE\u02BF\u02C2\u02C3\u02CA\u02CB\u02CE\u02CF", "'''''''''''"},
        {"it\u00E2\u20AC\u2122s", "it's"},
        {"\u00E2\u20AC\u02DCq", "'q"},
        {"\u00E2\u20AC\u009Dq", "\"q"},
        {"\u00CA\u00BAx\u00CB\u009D\u00CB\u00B4\u00CB\u00B6", "\"x\"\"\""},
        {"plain 'text'", "plain 'text'"},
        {"\u2019", "\u2019"},                  // the real quotation mark stays
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.out, normalizeQuotes(r.in)) << r.in;
}

// The replacing functions take the text, then the replacement, then the pattern. A pattern matches
// anywhere unless it is anchored, and \0 in a replacement stands for the whole match. A pattern
// that doesn't compile counts as no match, or leaves the text unchanged with a line on stderr.
TEST(StringUtils, RegexWrappers)
{
    EXPECT_TRUE(regexMatches("casa", "as"));
    EXPECT_TRUE(regexMatches("casa", "^casa$"));
    EXPECT_FALSE(regexMatches("casas", "^casa$"));
    EXPECT_TRUE(regexMatches("ñandú", "^.{5}$"));   // UTF-8 characters
    EXPECT_FALSE(regexMatches("casa", "(unclosed"));

    EXPECT_EQ("c-s-", regexReplaceAll("casa", "-", "a"));
    EXPECT_EQ("[ca][sa]", regexReplaceAll("casa", "[\\0]", "[a-z]a"));
    EXPECT_EQ("sa-ca", regexReplaceAll("ca-sa", "\\2-\\1", "(\\w+)-(\\w+)"));

    const re2::RE2 compiled("o+");
    EXPECT_EQ("f0 b0r", regexReplaceAllCompiled("foo boor", "0", compiled));

    testing::internal::CaptureStderr();
    EXPECT_EQ("casa", regexReplaceAll("casa", "x", "(bad"));
    const std::string err = testing::internal::GetCapturedStderr();
    // The start and the end of the line are checked, but not RE2's own error text between them.
    EXPECT_EQ(0u, err.find("pattern: [(bad] replacement [x] error: ["));
    EXPECT_EQ("]\n", err.substr(err.size() - 2));
}

TEST(StringUtils, InflateRawRoundTrips)
{
    std::string big;
    // Gives about 218 KB of text, far more than the 32 KB window, so the output has to grow well
    // past the size of the input.
    for (int i = 0; i < 20000; ++i)
        big += "entry " + std::to_string(i * 7919 % 1000) + "; ";
    const std::string dictionary = "entry definition translation ";
    struct Row { std::string plain, dictionary; };
    const Row rows[] = {
        {"hello hello hello", ""},
        {"", ""},
        {big, ""},
        {"definition of an entry", dictionary},
    };
    for (const Row& r : rows) {
        const Inflated out = inflate(deflateRaw(r.plain, r.dictionary), r.dictionary);
        // Empty text must also give a buffer, because a null pointer is the sign of failure. The
        // checks below read through the pointer, hence ASSERT.
        ASSERT_NE(nullptr, out.data.get());
        ASSERT_EQ(r.plain.size(), out.size);
        EXPECT_EQ(0, std::memcmp(r.plain.data(), out.data.get(), out.size));
        // A zero byte follows the data and isn't counted in the size, so the buffer can be used as
        // a C string.
        EXPECT_EQ('\0', out.data.get()[out.size]);
    }
}

TEST(StringUtils, InflateRawRefusesBadStreams)
{
    const std::string plain(5000, 'x');
    const std::string packed = deflateRaw(plain + "tail");
    const std::string dictionary = "a preset dictionary that the stream refers to";
    // The text is the beginning of the dictionary, so the stream refers back into it; without the
    // dictionary those references point before the start of the output.
    const std::string needsDictionary = deflateRaw("a preset dictionary that", dictionary);

    struct Row { const char* name; std::string packed, dictionary; };
    // A stream that breaks off gives nothing at all, not the part unpacked so far. As raw deflate,
    // 0xFF announces the reserved block type, and the zlib header byte 0x78 opens a stored block
    // whose length field is then cut short.
    const Row rows[] = {
        {"cut before its end", packed.substr(0, packed.size() - 2), ""},
        {"cut to one byte", packed.substr(0, 1), ""},
        {"empty input", "", ""},
        {"garbage", std::string("\xff\xff\xff\xff\xff\xff", 6), ""},
        {"zlib header", std::string("\x78\x9c\x03\x00", 4), ""},
        {"missing dictionary", needsDictionary, ""},
    };
    for (const Row& r : rows) {
        const Inflated out = inflate(r.packed, r.dictionary);
        EXPECT_EQ(nullptr, out.data.get()) << r.name;
        EXPECT_EQ(0u, out.size) << r.name;
    }
    std::size_t size = 1;
    EXPECT_EQ(nullptr, inflateRaw(nullptr, 10, nullptr, 0, size));
}

TEST(StringUtils, InflateRawStopsAtOutputCap)
{
    // A small stream of zeros that inflates to just past the cap.
    z_stream zs{};
    ASSERT_EQ(Z_OK, deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY));
    const std::string zeros(1024 * 1024, '\0');
    std::string packed;
    std::vector<unsigned char> out(1 << 16);
    const std::size_t total = kInflateOutputCap + 1;
    // Feeds the zeros in pieces of 1 MiB, so that one block serves for the whole input.
    for (std::size_t fed = 0; fed < total;) {
        const std::size_t n = std::min(zeros.size(), total - fed);
        fed += n;
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        zs.avail_in = static_cast<uInt>(n);
        // Z_FINISH may come only with the last piece, since no more input can follow it.
        const int flush = fed == total ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means deflate may hold more, so it is called again until it leaves
        // room.
        do {
            zs.next_out = out.data();
            zs.avail_out = static_cast<uInt>(out.size());
            deflate(&zs, flush);
            packed.append(reinterpret_cast<char*>(out.data()), out.size() - zs.avail_out);
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    // Shows that the refusal below comes from the output size, as the packed input is small.
    ASSERT_LT(packed.size(), 1024u * 1024u);

    EXPECT_EQ(nullptr, inflate(packed).data.get());
    // One byte less fits.
    const Inflated fits = inflate(deflateRaw(std::string(kInflateOutputCap, '\0')));
    ASSERT_NE(nullptr, fits.data.get());
    EXPECT_EQ(kInflateOutputCap, fits.size);
}

TEST(StringUtils, FileExists)
{
    FixtureDir dir;
    const std::string file = dir.path() + "/present.txt";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is looked up.
    std::ofstream(file) << "x";
    EXPECT_TRUE(fileExists(file));
    EXPECT_FALSE(fileExists(dir.path() + "/absent.txt"));
    EXPECT_FALSE(fileExists(dir.path()));          // a folder is not a file
    EXPECT_FALSE(fileExists(""));
    EXPECT_FALSE(fileExists(file + "/below"));
    // Opening a FIFO for reading waits for a writer, so a check that opens the file would hang
    // here.
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    EXPECT_TRUE(fileExists(fifo));                 // and does not block
}

TEST(StringUtils, WideToUtf8)
{
    EXPECT_EQ("", wideToUtf8(u""));
    EXPECT_EQ("casa", wideToUtf8(u"casa"));
    EXPECT_EQ("ñandú €", wideToUtf8(u"ñandú €"));
    EXPECT_EQ("\xF0\x9F\x98\x80", wideToUtf8(u"\U0001F600"));   // surrogate pair
    // A surrogate without its partner makes the whole result empty, also when valid text stands
    // around it.
    EXPECT_EQ("", wideToUtf8(std::u16string(1, char16_t(0xD800))));
    EXPECT_EQ("", wideToUtf8(u"ab" + std::u16string(1, char16_t(0xDC00)) + u"cd"));
}

TEST(StringUtils, XorWithKey)
{
    // The key repeats: a^b, b^a, c^c and d^b give 3, 3, 0 and 6. The explicit length keeps the
    // zero byte in the expected string.
    EXPECT_EQ(std::string("\x03\x03\x00\x06", 4), xorWithKey("abcd", "bac"));
    EXPECT_EQ("abc", xorWithKey("abc", ""));
    EXPECT_EQ("", xorWithKey("", "key"));
    EXPECT_EQ(std::string(3, '\0'), xorWithKey("kkk", "k"));

    // Longer texts are combined over their whole length.
    std::string longText(70000, 'a');
    longText[69999] = 'b';
    const std::string once = xorWithKey(longText, "xyz");
    // 69999 % 3 is 0, so the last byte meets the key's "x".
    EXPECT_EQ(static_cast<char>('b' ^ "xyz"[69999 % 3]), once[69999]);
    EXPECT_EQ(longText, xorWithKey(once, "xyz"));
}

TEST(StringUtils, AppendTextChild)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("item");
    appendTextChild(root, "entry", "casa & <hogar>");
    appendTextChild(root, "empty", "");
    std::ostringstream xml;
    doc.save(xml, "", pugi::format_raw | pugi::format_no_declaration);
    // The empty entry is written with a separate closing tag because it holds an empty text node;
    // without one, pugixml would write a self-closing tag.
    EXPECT_EQ("<item><entry>casa &amp; &lt;hogar&gt;</entry><empty></empty></item>", xml.str());
    EXPECT_STREQ("casa & <hogar>", root.child("entry").text().get());
    appendTextChild(pugi::xml_node(), "entry", "ignored");   // null node: no effect
}
