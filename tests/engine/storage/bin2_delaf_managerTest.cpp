#include "bin2_delaf_manager.h"

#include "StoreTestSupport.h"
#include "WfaWriter.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

namespace {

typedef std::vector<unsigned> Bytes;

std::string bytesOf(const Bytes& bytes)
{
    std::string text;
    for (unsigned b : bytes) {
        text.push_back(static_cast<char>(b));
    }
    return text;
}

// Five unread bytes, then the initial state's offset, most significant first.
std::string header(unsigned initial)
{
    return bytesOf({'h', 'e', 'a', 'd', '!', initial >> 24, (initial >> 16) & 0xFF, (initial >> 8) & 0xFF,
                    initial & 0xFF});
}

class Bin2DelafManagerTest : public StoreTest
{
protected:
    std::string makeWfa(const std::string& name, const std::vector<std::pair<std::string, std::string>>& pairs)
    {
        WfaWriter writer;
        std::string error;
        for (const auto& pair : pairs) {
            EXPECT_TRUE(writer.add(pair.first, pair.second, error)) << error;
        }
        EXPECT_TRUE(writer.write(dir.file(name), error)) << error;
        return dir.file(name);
    }

    // The answer and what the look-up printed on standard output.
    static std::pair<std::string, std::string> lookUp(bin2_delaf_manager& store, const std::string& key)
    {
        testing::internal::CaptureStdout();
        const std::string answer = store.get(key);
        return {answer, testing::internal::GetCapturedStdout()};
    }
};

// 0x81 0x03 is 97 ('a') in two bytes, 0xA0 0x00 0x01 is 8192 in three (a
// target at offset 4096 without outputs), 0x7F is 127 in one.
TEST_F(Bin2DelafManagerTest, ReadsEveryIntegerLengthFromHandAssembledBytes)
{
    std::string file = header(9) + bytesOf({0x02, 0x81, 0x03, 0xA0, 0x00, 0x01});
    file.resize(4096, '\xEE');
    // 8401 = 4200 << 1 | 1: 0xA0 | (8401 & 31), then 8401 >> 5 = 262, low byte first.
    file += bytesOf({0x02, 0x7F, 0xB1, 0x06, 0x01, '.', 'N', 0x00});
    file.resize(4200, '\xEE');
    // Four- and five-byte forms of 1 (a final state without transitions).
    file += bytesOf({0xC1, 0x00, 0x00, 0x00});
    bin2_delaf_manager store(dir.write("ints.wfa", file));
    EXPECT_EQ("a\x7F", store.get("a\x7F"));

    file.resize(4200);
    file += bytesOf({0xE1, 0x00, 0x00, 0x00, 0x00});
    bin2_delaf_manager fiveBytes(dir.write("ints5.wfa", file));
    EXPECT_EQ("a\x7F", fiveBytes.get("a\x7F"));
}

// A path through a final state keeps only the outputs collected after it.
TEST_F(Bin2DelafManagerTest, PassingAFinalStateDropsEarlierOutputs)
{
    // 9: 'g' with output "X" to 14; 14 (final): 'o' with ".N" to 20; 20: final.
    const std::string file = header(9) + bytesOf({0x02, 'g', 14 << 1 | 1, 'X', 0x00})
        + bytesOf({0x03, 'o', 20 << 1 | 1, '.', 'N', 0x00}) + bytesOf({0x01});
    bin2_delaf_manager store(dir.write("final.wfa", file));
    EXPECT_EQ("go", lookUp(store, "go").first);
    // "g" alone ends on the output "X", which is no code.
    EXPECT_EQ(std::make_pair(std::string(), std::string("Error: unexpected char while reading unsigned integer: 88\n")),
              lookUp(store, "g"));
}

TEST_F(Bin2DelafManagerTest, CodesRebuildTheLemmas)
{
    struct Row
    {
        std::string form;
        std::string codes;
        std::string lemmas;
        std::string printed;
    };
    const Row rows[] = {
        {"gatos", ".N", "gatos", ""},
        {"gatos", "_1.N", "gato", ""},
        {"gatas", "_2o.N", "gato", ""},
        {"pies grandes", "1 0.N", "pie grandes", ""},
        {"hola-adios", "0-1.N", "hola-adio", ""},
        {"gatos", "_1.N,_0.V", "gato||gatos", ""},
        {"gatos", "_1.N,_1.V", "gato||gato", ""},
        {"ni\xC3\xB1" "as", "_1.N", "ni\xC3\xB1" "a", ""},
        {"cant\xC3\xB3", "_1ar.V", "cantar", ""},
        {"ab", "_1\\..N", "a.", ""},
        {"pies grandes", "1.N", "pie", ""},
        {"gatos", "_9.N", "", "Word suffix to remove is longer than the own word\n"},
        {"pies grandes", "9 0.N", "", "Word suffix to remove is longer than the own word\n"},
        {"gatos", "_1", "", "Error: missing part-of-speech\n"},
        {"gatos", ".", "", "Error: missing part-of-speech\n"},
        {"gatos", "_1.N,_9.V", "", "Word suffix to remove is longer than the own word\n"},
        {"gatos", "_x.N", "", "Error: unexpected char while reading unsigned integer: 120\n"},
        {"gatos", "_", "", "Error: unexpected char while reading unsigned integer: 0\n"},
        {"ab", "_1\\", "", "Error: leading backslash\n"},
        {"pies grandes", "1", "",
         "Error: word and lemma are supposed to have the same number of tokens but word has more\n"},
        {"gatos", "0 1.N", "",
         "Error: word and lemma are supposed to have the same number of tokens but lemma has more\n"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.form + " " + row.codes);
        std::vector<std::pair<std::string, std::string>> pairs;
        size_t start = 0;
        for (size_t comma; (comma = row.codes.find(',', start)) != std::string::npos; start = comma + 1) {
            pairs.emplace_back(row.form, row.codes.substr(start, comma - start));
        }
        pairs.emplace_back(row.form, row.codes.substr(start));
        bin2_delaf_manager store(makeWfa("row" + std::to_string(n++) + ".wfa", pairs));
        EXPECT_EQ(std::make_pair(row.lemmas, row.printed), lookUp(store, row.form));
    }
}

TEST_F(Bin2DelafManagerTest, WordsNotInTheAutomatonAreNotFound)
{
    bin2_delaf_manager store(makeWfa("words.wfa", {{"gato", ".N"}, {"gatos", "_1.N"}, {"perro", ".N"}}));
    EXPECT_FALSE(store.isNull());
    EXPECT_EQ("gato", store.get("gatos"));
    EXPECT_EQ("gato", store.get("gato"));
    for (const char* key : {"gat", "gatoss", "perros", "", "x"}) {
        EXPECT_EQ(std::make_pair(std::string(), std::string()), lookUp(store, key)) << key;
    }
    int size = -1;
    char* raw = store.getRaw("gatos", size);
    ASSERT_NE(nullptr, raw);
    EXPECT_EQ("gato", std::string(raw, static_cast<size_t>(size)));
    std::free(raw);
    raw = store.getRaw("gat", size);
    EXPECT_EQ(0, size);
    std::free(raw);
}

// A word holding a unit that no transition carries is known absent without a
// walk; any other may be held (a malformed one is left to get(), which
// reports it).
TEST_F(Bin2DelafManagerTest, MayHoldOnlyWordsOfUnitsTheTransitionsCarry)
{
    bin2_delaf_manager store(makeWfa("units.wfa", {{"gato", ".N"}, {"ca\xC3\xB1o", ".N"}}));
    struct Row { const char* key; bool mayHold; };
    const Row rows[] = {
        {"gato", true}, {"ca\xC3\xB1o", true}, {"toga", true},  // absent, but of known units
        {"gato negro", false}, {"gatx", false}, {"GATO", false}, {"\xC3\xB1", true},
        {"gato\xE2\x82\xAC", false},                          // no transition carries U+20AC
        {"x\xC3", true},                                       // malformed: left to get()
        {"", true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.mayHold, store.mayHold(row.key)) << row.key;
        if (!row.mayHold) {
            EXPECT_EQ(std::make_pair(std::string(), std::string()), lookUp(store, row.key)) << row.key;
        }
    }
    bin2_delaf_manager missing(dir.file("none.wfa"));
    EXPECT_TRUE(missing.mayHold("gato negro"));
}

// Keys hold code points below U+0800 only. A word with a higher character
// (an emoji or a euro sign of a pasted text, a replacement character) is
// absent and nothing is said; only malformed bytes are encoding errors.
TEST_F(Bin2DelafManagerTest, HighCharactersAreAbsentAndOnlyMalformedBytesAreEncodingErrors)
{
    bin2_delaf_manager store(makeWfa("enc.wfa", {{"gato", ".N"}, {"\xD0\xBC\xD0\xB8\xD1\x80", ".N"}}));
    struct Row
    {
        const char* name;
        std::string key;
        std::string answer;
        std::string printed;
    };
    const std::string error = "Encoding error\n";
    const Row rows[] = {
        {"latin", "gato", "gato", ""},
        {"cyrillic", "\xD0\xBC\xD0\xB8\xD1\x80", "\xD0\xBC\xD0\xB8\xD1\x80", ""},
        {"euro sign", "gato\xE2\x82\xAC", "", ""},
        {"emoji", "gato \xF0\x9F\x98\x80", "", ""},
        {"cyrillic and emoji", "\xD0\xBC\xD0\xB8\xD1\x80 \xF0\x9F\x8E\x89 gato", "", ""},
        {"replacement character", "gato\xEF\xBF\xBD", "", ""},
        {"cut lead byte", "gato\xC3", "", error},
        {"emoji cut short", "gato\xF0\x9F\x98", "", error + error + error},
        {"stray continuation byte", "ga\x80to", "", error},
        {"encoded surrogate", "gato\xED\xA0\xBD", "", error + error + error},
        {"overlong three bytes", "gato\xE0\x81\xA1", "", error + error + error},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::make_pair(row.answer, row.printed), lookUp(store, row.key));
        // A key known absent up front is absent on a look-up too.
        if (!store.mayHold(row.key)) {
            EXPECT_EQ("", row.answer);
        }
    }
}

TEST_F(Bin2DelafManagerTest, DerivedCodesRoundTrip)
{
    const std::vector<std::vector<std::string>> rows = {
        {"casas", "casa", "N"},        {"casa", "casa", "N"},
        {"cant\xC3\xB3", "cantar", "V"}, {"\xC3\xA1rboles", "\xC3\xA1rbol", "N"},
        {"a.b", "a.c", "X"},            {"x\\y", "x\\", "X"},
        {"fue", "ser", "V"},
    };
    WfaWriter writer;
    std::string error;
    for (const auto& row : rows) {
        ASSERT_TRUE(writer.add(row[0], WfaWriter::codeFor(row[0], row[1], row[2]), error)) << error;
    }
    ASSERT_TRUE(writer.write(dir.file("derived.wfa"), error));
    bin2_delaf_manager store(dir.file("derived.wfa"));
    for (const auto& row : rows) {
        EXPECT_EQ(row[1], store.get(row[0])) << row[0];
    }
}

// Every read of the mapped file is bounds-checked: a truncated or damaged
// file never reads outside the mapping, and a cut file answers either
// nothing or what the whole file answers.
TEST_F(Bin2DelafManagerTest, TruncatedAndDamagedFilesFindNothing)
{
    const std::string path = makeWfa("full.wfa", {{"gato", ".N"}, {"gatos", "_1.N"}, {"perro", ".N"},
                                                  {"perros", "_1.N,_0.N"}, {"pies grandes", "1 0.N"}});
    const std::string full = readFile(path);
    const std::vector<std::string> keys = {"gato", "gatos", "perros", "pies grandes", "x"};
    std::vector<std::string> answers;
    {
        bin2_delaf_manager store(path);
        for (const std::string& key : keys) {
            answers.push_back(store.get(key));
        }
        EXPECT_EQ("perro||perros", answers[2]);
    }
    for (size_t length = 0; length < full.size(); ++length) {
        bin2_delaf_manager store(dir.write("cut.wfa", full.substr(0, length)));
        EXPECT_FALSE(store.isNull());
        for (size_t k = 0; k < keys.size(); ++k) {
            const std::string answer = lookUp(store, keys[k]).first;
            EXPECT_TRUE(answer.empty() || answer == answers[k]) << "length " << length << " key " << keys[k];
        }
    }
    for (size_t position = 0; position < full.size(); ++position) {
        for (unsigned char value : {0x00, 0x7F, 0xFF}) {
            std::string damaged = full;
            damaged[position] = static_cast<char>(value);
            bin2_delaf_manager store(dir.write("damaged.wfa", damaged));
            for (const std::string& key : keys) {
                lookUp(store, key);
            }
        }
    }
    // Random pages whose states run up to the last byte: a read past the
    // mapping would leave the page.
    std::mt19937 random(20130512);
    for (int round = 0; round < 200; ++round) {
        std::string page(4096, '\0');
        for (char& c : page) {
            c = static_cast<char>(random() & 0xFF);
        }
        const unsigned initial = 4096 - 1 - random() % 64;
        page.replace(0, 9, header(initial));
        bin2_delaf_manager store(dir.write("random.wfa", page));
        for (const std::string& key : keys) {
            lookUp(store, key);
        }
    }
    // An initial state beyond the end, and a state claiming a huge number of
    // transitions.
    bin2_delaf_manager outside(dir.write("outside.wfa", header(1000) + bytesOf({0x01})));
    EXPECT_EQ("", outside.get("a"));
    bin2_delaf_manager huge(dir.write("huge.wfa", header(9) + bytesOf({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 'b', 9 << 1})));
    EXPECT_EQ("", huge.get("a"));
}

// The file truncated or overwritten in place while the store is open: the
// store answers from what it read when it opened (a mapped file would end
// the process with SIGBUS on the truncated pages).
TEST_F(Bin2DelafManagerTest, FileChangedInPlaceUnderAnOpenStore)
{
    std::vector<std::pair<std::string, std::string>> pairs = {{"gato", ".N"}, {"perros", "_1.N"}};
    // Enough forms for several pages.
    for (int i = 0; i < 3000; ++i)
        pairs.emplace_back("palabra" + std::to_string(100000 + i), ".N");
    const std::string path = makeWfa("changing.wfa", pairs);
    bin2_delaf_manager store(path);
    ASSERT_EQ("perro", store.get("perros"));

    ASSERT_EQ(0, truncate(path.c_str(), 0));
    EXPECT_EQ("perro", store.get("perros"));
    EXPECT_EQ("palabra102999", store.get("palabra102999"));
    {
        std::ofstream overwrite(path, std::ios::binary | std::ios::trunc);
        overwrite << std::string(100000, '\xFF');
    }
    EXPECT_EQ("gato", store.get("gato"));
    bin2_delaf_manager reopened(path);
    EXPECT_EQ("", lookUp(reopened, "gato").first);
}

TEST_F(Bin2DelafManagerTest, MissingFileIsTheNullStore)
{
    bin2_delaf_manager missing(dir.file("absent.wfa"));
    EXPECT_TRUE(missing.isNull());
    EXPECT_EQ("", missing.get("gato"));
    EXPECT_EQ(dir.file("absent.wfa"), missing.getPath());
    EXPECT_EQ(nullptr, missing.clone());

    bin2_delaf_manager empty(dir.write("empty.wfa", ""));
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ("", empty.get("gato"));
}

}  // namespace
