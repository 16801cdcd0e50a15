/*
 * Tests the reader of dictd databases, which pairs an index of headwords, offsets and lengths with
 * a data file that is either plain or gzip-compressed. Small databases are made in a fixture
 * directory: build lays the articles end to end and derives the index from their sizes, digits
 * writes its numbers, and writeGzip compresses the data. Expected entries are then compared after
 * open, and damaged input must make open fail with a message that names the place.
 */
#include "DictdDatabase.h"

#include "FixtureDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// dictd's numbers: base 64, most significant digit first.
std::string digits(uint64_t value)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // The loop runs at least once, so 0 becomes A and not an empty text. For 100 the first digit
    // is 100 % 64 = 36, k, and then 1, B, is put in front: Bk.
    do {
        text.insert(text.begin(), alphabet[value % 64]);
        value /= 64;
    } while (value > 0);
    return text;
}

// Returns void because the ASSERT macros need it. A failed assert leaves only this helper; the
// calling test goes on.
void writeGzip(const std::string& path, const std::string& bytes)
{
    gzFile file = gzopen(path.c_str(), "wb9");
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(static_cast<int>(bytes.size()), gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())));
    // gzclose writes out what is still buffered, so its result has to be checked before the file
    // counts as complete.
    ASSERT_EQ(Z_OK, gzclose(file));
}

// A small database: its data and an index line per (headword, text).
struct Built
{
    std::string index;
    std::string data;
};

Built build(const std::vector<std::pair<std::string, std::string>>& articles)
{
    Built built;
    for (const auto& article : articles) {
        // The offset is the size of the data so far, so the index line must be added before the
        // article's text.
        built.index += article.first + "\t" + digits(built.data.size()) + "\t" + digits(article.second.size()) + "\n";
        built.data += article.second;
    }
    return built;
}

TEST(DictdDatabase, NumbersUseDictdDigits)
{
    const std::pair<std::string, uint64_t> rows[] = {
        {"A", 0}, {"B", 1}, {"/", 63}, {"BA", 64}, {"CgE", 2 * 4096 + 32 * 64 + 4}, {"I5n", 8 * 4096 + 57 * 64 + 39},
    };
    for (const auto& row : rows) {
        // Starts at a value that no row expects, so a decoder that returns true without storing a
        // result is noticed, even for the row that expects 0.
        uint64_t value = 99;
        EXPECT_TRUE(DictdDatabase::decodeNumber(row.first, value)) << row.first;
        EXPECT_EQ(row.second, value) << row.first;
    }
    uint64_t value = 0;
    // The last text is nine zero digits: its value would fit, so it is refused for its length
    // alone.
    for (const char* bad : {"", "A-B", "A B", "=", "AAAAAAAAA"}) {
        EXPECT_FALSE(DictdDatabase::decodeNumber(bad, value)) << bad;
    }
}

TEST(DictdDatabase, ReadsArticlesFromDictzipAndPlainData)
{
    const Built built = build({
        {"00databaseshort", "Test Dictionary ver. 1\n"},
        {"casa", "casa /kˈasa/\nhouse\n"},
        {"a bordo", "a bordo /a βˈoɾðo/\naboard\n"},
        {"00-database-info", "Edition: 2\n"},
        {"rusia", "Rusia /rˈusja/\nRussia\n"},
    });
    FixtureDir dir;
    dir.write("t.index", built.index);
    writeGzip(dir.file("t.dict.dz"), built.data);
    dir.write("t.dict", built.data);
    for (const char* data : {"t.dict.dz", "t.dict"}) {
        SCOPED_TRACE(data);
        DictdDatabase database;
        std::string error;
        ASSERT_TRUE(database.open(dir.file("t.index"), dir.file(data), error)) << error;
        // Five index lines give three entries: the two database headwords are kept apart and
        // reached through info, whether they are spelled with hyphens or without.
        ASSERT_EQ(3u, database.entries().size());
        EXPECT_EQ("casa", database.entries()[0].headword);
        EXPECT_EQ("casa /kˈasa/\nhouse\n", database.entries()[0].text);
        EXPECT_EQ("a bordo", database.entries()[1].headword);
        EXPECT_EQ("Rusia /rˈusja/\nRussia\n", database.entries()[2].text);
        EXPECT_EQ("Test Dictionary ver. 1\n", database.info("short"));
        EXPECT_EQ("Edition: 2\n", database.info("info"));
        // A piece of information that the database does not have is an empty text, not an error.
        EXPECT_EQ("", database.info("url"));
    }
}

TEST(DictdDatabase, BadFilesAreReportedWithTheirPlace)
{
    FixtureDir dir;
    const std::string data = "casa\nhouse\n";
    writeGzip(dir.file("ok.dict.dz"), data);
    // A gzip file cut short reads as fewer bytes unless the close is checked.
    std::string whole;
    {
        writeGzip(dir.file("big.dict.dz"), std::string(50000, 'x') + "tail");
        std::string error;
        ASSERT_TRUE(DictdDatabase::readCompressed(dir.file("big.dict.dz"), whole, error)) << error;
    }
    {
        FILE* in = fopen(dir.file("big.dict.dz").c_str(), "rb");
        std::string bytes(100000, '\0');
        // The buffer is larger than the compressed file; cutting it to the number of bytes read
        // keeps the padding out of the copy.
        bytes.resize(fread(&bytes[0], 1, bytes.size(), in));
        fclose(in);
        // A gzip file ends with eight bytes of checksum and length, so losing ten removes those
        // and the last two bytes of the compressed data.
        dir.write("cut.dict.dz", bytes.substr(0, bytes.size() - 10));
    }
    struct Row
    {
        std::string index;
        std::string dataFile;
        std::string message;
    };
    // The good data is 11 bytes long, the digit L. Offset 1 with length 11 and offset 11 with
    // length 1 both end at 12, one byte too far. An empty headword does not excuse a line from the
    // number check. The last row has a valid index line, so its failure can only come from the cut
    // data.
    const Row rows[] = {
        {"casa\tA\tL\n", "absent.dict.dz", "cannot read"},
        {"casa\tA\n", "ok.dict.dz", "line 1: expected HEADWORD<TAB>OFFSET<TAB>LENGTH"},
        {"casa\tA\tL\n\tA\n", "ok.dict.dz", "line 2: expected HEADWORD"},
        {"\tA\tB*\n", "ok.dict.dz", "line 1: bad offset or length"},
        {"casa\tA\tL\tX\n", "ok.dict.dz", "line 1: expected HEADWORD"},
        {"casa\tA\tL*\n", "ok.dict.dz", "line 1: bad offset or length"},
        {"casa\tB\tL\n", "ok.dict.dz", "line 1: the article lies outside"},
        {"casa\tL\tB\n", "ok.dict.dz", "line 1: the article lies outside"},
        {"x\tA\tB\n", "cut.dict.dz", "cannot decompress"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        dir.write("t.index", row.index);
        DictdDatabase database;
        std::string error;
        EXPECT_FALSE(database.open(dir.file("t.index"), dir.file(row.dataFile), error));
        EXPECT_NE(std::string::npos, error.find(row.message)) << error;
    }
    // An index line with an empty headword is left out; the others stay.
    dir.write("t.index", "\tA\tE\ncasa\tA\tE\n");
    {
        DictdDatabase database;
        std::string error;
        ASSERT_TRUE(database.open(dir.file("t.index"), dir.file("ok.dict.dz"), error)) << error;
        // E is 4, so both lines lie inside the data and only the empty headword decides which one
        // is dropped.
        ASSERT_EQ(1u, database.entries().size());
        EXPECT_EQ("casa", database.entries()[0].headword);
    }
    // The article ending exactly at the end of the data is inside.
    dir.write("t.index", "casa\tA\tL\n");
    // A is 0 and L is 11, the full size of the data, so the bounds check must allow an end equal
    // to the size.
    DictdDatabase database;
    std::string error;
    EXPECT_TRUE(database.open(dir.file("t.index"), dir.file("ok.dict.dz"), error)) << error;
    EXPECT_EQ(std::string(50000, 'x') + "tail", whole);
    DictdDatabase missingIndex;
    EXPECT_FALSE(missingIndex.open(dir.file("absent.index"), dir.file("ok.dict.dz"), error));
    EXPECT_NE(std::string::npos, error.find("absent.index"));
}

}  // namespace
