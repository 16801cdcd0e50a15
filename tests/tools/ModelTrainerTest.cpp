/*
 * Tests the training of a character trigram model: addText counts line starts and the steps from
 * one trigram to the next, the table methods turn the counts into logarithms, and write stores
 * them in Tokyo Cabinet files named by a digest of the language and table. Small texts are used so
 * that the probabilities can be worked out by hand. The written files are read back with Tokyo
 * Cabinet directly, apart from the trainer. The last test runs the whole path through the
 * command-line tool.
 */
#include "BuilderCrypto.h"
#include "ChildProcess.h"
#include "FixtureDir.h"
#include "ModelTrainer.h"

#include "CompactTransitions.h"

#include <gtest/gtest.h>

#include <tcbdb.h>
#include <tcutil.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

// Every record of a table file, read with Tokyo Cabinet itself.
std::map<std::string, std::string> readTable(const std::string& path)
{
    std::map<std::string, std::string> records;
    TCBDB* bdb = tcbdbnew();
    // A file that cannot be opened gives an empty map, which the callers notice by its size or by
    // a lookup that fails.
    if (tcbdbopen(bdb, path.c_str(), BDBOREADER)) {
        BDBCUR* cursor = tcbdbcurnew(bdb);
        tcbdbcurfirst(cursor);
        int keySize = 0;
        // The cursor returns null after the last record, and that ends the loop.
        while (char* key = static_cast<char*>(tcbdbcurkey(cursor, &keySize))) {
            int valueSize = 0;
            char* value = static_cast<char*>(tcbdbcurval(cursor, &valueSize));
            // Key and value are built from their sizes, since the keys of a compact table contain
            // zero bytes that would cut a C string short.
            records[std::string(key, static_cast<size_t>(keySize))] = std::string(value, static_cast<size_t>(valueSize));
            // Both buffers were allocated by the library for the caller, who has to free them.
            std::free(value);
            std::free(key);
            tcbdbcurnext(cursor);
        }
        tcbdbcurdel(cursor);
        tcbdbclose(bdb);
    }
    tcbdbdel(bdb);
    return records;
}

TEST(ModelTrainer, LineStartsAreCountedAsTheyCome)
{
    // Three lines: two start with 'a', one with 'b'.
    ModelTrainer trainer;
    trainer.addText("ab\nac\nbc");
    const std::map<std::string, double> init = trainer.initTable();
    ASSERT_EQ(2u, init.size());
    // A line start is keyed as two line feeds and the first letter, and its value is its share of
    // all lines.
    EXPECT_DOUBLE_EQ(std::log(2.0 / 3), init.at("\n\na"));
    EXPECT_DOUBLE_EQ(std::log(1.0 / 3), init.at("\n\nb"));
}

TEST(ModelTrainer, TransitionsKeepMassForTheFollowersNotSeen)
{
    // "\n\na" is followed once by "\nab" and once by "\nac"; the text's
    // characters are a, b, c and the line feed.
    ModelTrainer trainer;
    trainer.addText("ab\nac");
    const std::map<std::string, double> transition = trainer.transitionTable();
    // Seen twice with two different followers: each 1/(2+2).
    EXPECT_DOUBLE_EQ(std::log(1.0 / 4), transition.at("\n\na\nab"));
    EXPECT_DOUBLE_EQ(std::log(1.0 / 4), transition.at("\n\na\nac"));
    // The remaining half is shared by "\naa" and "\na\n".
    EXPECT_DOUBLE_EQ(std::log(2.0 / 4 / 2), transition.at("\n\na\naa"));
    // The text has four different characters, so two followers of this context were not seen: 2/4
    // shared by two is 1/4 each.
    EXPECT_DOUBLE_EQ(std::log(2.0 / 4 / 2), transition.at("\n\na\na\n"));
    // A line end is followed by a line start.
    EXPECT_DOUBLE_EQ(std::log(1.0 / 2), transition.at("ab\n\n\na"));
    // This context was seen once with one follower, which takes 1/(1+1). The other half is split
    // among the three remaining characters.
    EXPECT_DOUBLE_EQ(std::log(1.0 / 2 / 3), transition.at("ab\n\n\nb"));
    EXPECT_EQ(0u, transition.count("\nac\nab"));  // contexts never seen are left out
}

TEST(ModelTrainer, NoValueFallsBelowTheFloor)
{
    ModelTrainer trainer(-1.0);
    trainer.addText("ab\nac\nbc");
    for (const auto& entry : trainer.initTable())
        EXPECT_GE(entry.second, -1.0) << entry.first;
    for (const auto& entry : trainer.transitionTable())
        EXPECT_GE(entry.second, -1.0) << entry.first;
    // The natural logarithm of 1/3 is about -1.0986, so this value is raised to exactly the floor,
    // while log(2/3), about -0.405, stays as it is.
    EXPECT_EQ(-1.0, trainer.initTable().at("\n\nb"));
}

TEST(ModelTrainer, TrigramsAreLowerCased)
{
    ModelTrainer trainer;
    trainer.addText("ÁB\náb");
    const std::map<std::string, double> init = trainer.initTable();
    ASSERT_EQ(1u, init.size());
    // Both lines start with the same letter once lowered, so its share is 2/2 and the logarithm is
    // 0. The letter counts as one character though it takes two bytes.
    EXPECT_EQ(0.0, init.at("\n\ná"));
    EXPECT_EQ(1u, trainer.transitionTable().count("\n\ná\náb"));
}

TEST(ModelTrainer, WritesBothTablesUnderTheirDigestNames)
{
    FixtureDir dir;
    ModelTrainer trainer;
    trainer.addText("ab\nac\nbc");
    // The full table is asked for, so each unseen follower has a row of its own and the file can
    // be compared with transitionTable directly.
    trainer.setCompact(false);
    std::string error;
    ASSERT_TRUE(trainer.write(dir.path() + "/models/", "es", error)) << error;

    const std::string tables = dir.path() + "/models/tcb/";
    EXPECT_EQ(tables + BuilderCrypto::md5Hex("es.init") + ".tcb",
              ModelTrainer::tablePath(dir.path() + "/models/", "es", "init"));
    // The digests are written out here, so a change in how the names are formed is noticed even if
    // tablePath and write change together.
    const std::map<std::string, std::string> init = readTable(tables + "2caab518dd01bbd2ffecacae43a8f5cb.tcb");
    const std::map<std::string, std::string> transition =
        readTable(tables + "700431c110bff1f5aeeaf07d665b2189.tcb");
    // Equal sizes are asserted first; together with the lookups by key below they show that the
    // file has neither missing nor extra rows.
    ASSERT_EQ(trainer.initTable().size(), init.size());
    ASSERT_EQ(trainer.transitionTable().size(), transition.size());
    // Decimal text with a point, exact to the last bit.
    for (const auto& entry : trainer.initTable())
        EXPECT_EQ(entry.second, std::strtod(init.at(entry.first).c_str(), nullptr)) << init.at(entry.first);
    for (const auto& entry : trainer.transitionTable())
        EXPECT_EQ(entry.second, std::strtod(transition.at(entry.first).c_str(), nullptr));
    // A comma would mean that the number was formatted by the rules of a locale, and a reader
    // expecting a point would stop at it.
    EXPECT_EQ(std::string::npos, init.at("\n\na").find(','));

    // Nothing else is left in the folder.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tables)) {
        (void)entry;
        ++files;
    }
    // Only the init and transition tables may remain: no temporary file, and no packed file, as
    // this table is not compact.
    EXPECT_EQ(2u, files);
}

// The compact transition table: the seen rows as in the full table, one row
// per context and prefix for the unseen followers, the alphabet, the marker.
TEST(ModelTrainer, CompactTableKeepsTheSeenRowsAndOneValuePerContext)
{
    FixtureDir dir;
    ModelTrainer trainer;
    trainer.addText("ab\nac\nbc");
    std::string error;
    ASSERT_TRUE(trainer.write(dir.path() + "/models/", "es", error)) << error;
    std::map<std::string, std::string> rows =
        readTable(dir.path() + "/models/tcb/700431c110bff1f5aeeaf07d665b2189.tcb");
    // Beside the rows, all of them packed in one value in a file of its own,
    // listing where each row starts, whose tie (size and XXH3 hash) the
    // table holds.
    EXPECT_EQ(0u, rows.count(CompactTransitions::packedRowsKey()));
    ASSERT_EQ(1u, rows.count(CompactTransitions::packedFileKey()));
    const std::string tie = rows.at(CompactTransitions::packedFileKey());
    // The tie is taken out so that the remaining rows can be compared with the trainer's own and
    // packed again for comparison with the file.
    rows.erase(CompactTransitions::packedFileKey());
    EXPECT_EQ(trainer.compactTransitionRows(), rows);
    std::ifstream file(dir.path() + "/models/tcb/700431c110bff1f5aeeaf07d665b2189.packed", std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string packed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(CompactTransitions::packRowsListed({rows.begin(), rows.end()}), packed);
    // The tie reads xxh3, the size and the hash, separated by colons. The search starts at 5, just
    // past the first colon, so the part compared ends with the second one.
    EXPECT_EQ("xxh3:" + std::to_string(packed.size()) + ":", tie.substr(0, tie.find(':', 5) + 1));
    EXPECT_EQ(CompactTransitions::packedFileTie(packed.data(), packed.size()), tie);
    EXPECT_TRUE(CompactTransitions::tiedTo(packed.data(), packed.size(), tie));
    std::size_t listed = 0;
    std::size_t listStart = 0;
    ASSERT_TRUE(CompactTransitions::packedRowList(packed.data(), packed.size(), listed, listStart));
    EXPECT_EQ(rows.size(), listed);
    std::size_t walked = 0;
    // The scan visits the packed rows in order, and each start it reports must equal the entry at
    // the same position in the list. The count afterwards shows that no row was passed over.
    EXPECT_TRUE(CompactTransitions::scanPacked(packed.data(), packed.size(), true,
                                               [&](std::size_t start, const char*, std::size_t, uint64_t) {
                                                   EXPECT_EQ(CompactTransitions::packedListedStart(
                                                                 packed.data(), listStart, walked++),
                                                             start);
                                               }));
    EXPECT_EQ(rows.size(), walked);

    // As earlier trainers wrote it: in a row of the table (without the list
    // of row starts), no file beside.
    trainer.setPackedFile(false);
    // Written over the first result on purpose: the packed file from that run must disappear, or
    // it would lie beside a table that holds no tie to it.
    ASSERT_TRUE(trainer.write(dir.path() + "/models/", "es", error)) << error;
    const std::map<std::string, std::string> earlier =
        readTable(dir.path() + "/models/tcb/700431c110bff1f5aeeaf07d665b2189.tcb");
    EXPECT_EQ(CompactTransitions::packRows({rows.begin(), rows.end()}), earlier.at(CompactTransitions::packedRowsKey()));
    EXPECT_EQ(0u, earlier.count(CompactTransitions::packedFileKey()));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/models/tcb/700431c110bff1f5aeeaf07d665b2189.packed"));
    // The length is given because the key begins with a zero byte, at which a plain C string would
    // end.
    EXPECT_EQ("compact", rows.at(std::string("\0format", 7)));
    // The alphabet has one row per character of the text, the line feed included. A reader needs
    // it to know which followers are possible at all.
    for (const char* character : {"a", "b", "c", "\n"})
        EXPECT_EQ("0", rows.at(std::string("\0a", 2) + character)) << character;

    const std::map<std::string, double> full = trainer.transitionTable();
    std::size_t seen = 0;
    for (const auto& row : rows) {
        // A leading zero byte marks the rows that are not seen transitions: the format, the
        // alphabet and the shared values.
        if (row.first[0] == '\0')
            continue;
        ++seen;
        EXPECT_EQ(full.at(row.first), std::strtod(row.second.c_str(), nullptr)) << row.first;
    }
    // "\n\na" was followed by "\nab" and "\nac": the other followers
    // "\na" + x share one value, as in the full table.
    const std::string context("\0u\n\na\0\na", 8);
    // The key is a zero byte and u, the context \n\na, another zero byte and the two characters
    // that each follower starts with: 2 + 3 + 1 + 2 = 8 bytes.
    ASSERT_EQ(1u, rows.count(context));
    EXPECT_EQ(full.at("\n\na\naa"), std::strtod(rows.at(context).c_str(), nullptr));
    EXPECT_EQ(full.at("\n\na\na\n"), std::strtod(rows.at(context).c_str(), nullptr));
    // The full table spells out each unseen follower, so it must hold more rows than were seen.
    EXPECT_LT(seen, full.size());
}

TEST(ModelTrainer, RefusesEmptyTextsAndCodes)
{
    FixtureDir dir;
    std::string error;
    // A single letter is refused like blank text, so one line start alone is not enough to train
    // on.
    for (const char* text : {"", "   \n\t  \n", "a"}) {
        ModelTrainer trainer;
        trainer.addText(text);
        EXPECT_FALSE(trainer.hasData());
        EXPECT_FALSE(trainer.write(dir.path(), "es", error)) << "[" << text << "]";
        EXPECT_NE(std::string::npos, error.find("empty")) << error;
    }
    ModelTrainer trainer;
    trainer.addText("some text");
    EXPECT_FALSE(trainer.write(dir.path(), "", error));
    // Neither the empty language code nor the texts refused above may have created the folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/tcb"));
}

TEST(ModelTrainer, CommandLineTrainsFromAFileOrStandardInput)
{
    FixtureDir dir;
    const std::string program = std::string(ZELTO_BIN_DIR) + "/zelto_dictbuilder";
    const std::string text = dir.write("es.txt", "Una frase corta.\nY otra más.\n");
    const std::string models = dir.path() + "/models";

    ChildResult result = runChild(program, {"model", "--lang", "es", "--out", models, text});
    ASSERT_EQ(0, result.exitCode) << result.err;
    // The tool prints the two paths it wrote, the init table first, one to a line.
    EXPECT_EQ(models + "/tcb/2caab518dd01bbd2ffecacae43a8f5cb.tcb\n" + models
                  + "/tcb/700431c110bff1f5aeeaf07d665b2189.tcb\n",
              result.out);
    EXPECT_FALSE(readTable(models + "/tcb/2caab518dd01bbd2ffecacae43a8f5cb.tcb").empty());

    // No input file is named here, so the text is taken from standard input.
    result = runChild(program, {"model", "--lang", "ca", "--out", models, "--floor", "-6.5"}, "Una frase curta.\n");
    ASSERT_EQ(0, result.exitCode) << result.err;
    // A value that is not a number, such as the marker row of a compact table, reads as 0 with
    // strtod and so passes the comparison.
    for (const auto& entry : readTable(models + "/tcb/" + BuilderCrypto::md5Hex("ca.transition") + ".tcb"))
        EXPECT_GE(std::strtod(entry.second.c_str(), nullptr), -6.5);

    struct Row
    {
        std::vector<std::string> args;
        std::string input;
        int exitCode;
    };
    // The first four rows are refused for their arguments: no language, no output, a floor above
    // zero and a floor with a decimal comma. The last three have a correct command line and fail
    // on empty input, on a missing file and on an output folder placed below a regular file.
    const Row rows[] = {
        {{"model", "--out", models}, "text", 2},
        {{"model", "--lang", "es"}, "text", 2},
        {{"model", "--lang", "es", "--out", models, "--floor", "1"}, "text", 2},
        {{"model", "--lang", "es", "--out", models, "--floor", "-8,5"}, "text", 2},
        {{"model", "--lang", "es", "--out", models}, "", 1},
        {{"model", "--lang", "es", "--out", models, dir.path() + "/missing.txt"}, "", 1},
        {{"model", "--lang", "es", "--out", text + "/sub"}, "text", 1},
    };
    for (const Row& row : rows) {
        result = runChild(program, row.args, row.input);
        EXPECT_EQ(row.exitCode, result.exitCode) << row.args.back() << ": " << result.err;
        // Each failure must also say something on standard error, whichever exit code it gives.
        EXPECT_FALSE(result.err.empty());
    }
}

}  // namespace
