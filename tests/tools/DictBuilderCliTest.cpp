// The command-line tool, run as a program; what it writes is read back by
// the engine's own readers.
#include "ChildProcess.h"
#include "FixtureDir.h"
#include "StoreWriter.h"
#include "ZeltoKeys.h"

#include "AppSettings.h"
#include "DictionaryPath.h"
#include "EngineLogger.h"
#include "ISearch.h"
#include "bin2_delaf_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

const std::string kTool = std::string(ZELTO_BIN_DIR) + "/zelto_dictbuilder";

// The tool runs as a child process, while the engine's readers run inside the test. The logger is
// therefore started here, in the fixture's own directory, before a reader is made, and is shut
// down after each test.
class DictBuilderCliTest : public testing::Test
{
protected:
    void SetUp() override { initLogger(dir.path()); }
    void TearDown() override { finalizeLogger(); }

    FixtureDir dir;
};

TEST_F(DictBuilderCliTest, HelpNamesEveryCommand)
{
    const ChildResult result = runChild(kTool, {"--help"});
    EXPECT_EQ(0, result.exitCode);
    for (const char* text : {"Usage: zelto_dictbuilder", "store", "config", "wfa", "--md5-name", "--wrap", "--lemmas",
                             "freedict", "stems", "corpus", "--max-pairs", "--originals"}) {
        // The text searched for is added to the failure message, because the loop alone would not
        // show which word is absent from the help.
        EXPECT_NE(std::string::npos, result.out.find(text)) << text;
    }
}

TEST_F(DictBuilderCliTest, StoreRecordsReadBackThroughTheEngine)
{
    const std::string preset = dir.write("preset.txt", "<def><b></b> m. </def>");
    // Real tabs separate the fields, while the doubled backslashes put a literal \t and \n into
    // the casa value, which the tool must turn into a tab and a line feed. The optional third
    // field chooses the encoding for that record alone. The comment line and the blank line must
    // be passed over. The raw value carries its own \4 marker, which the reader takes off again.
    const std::string records =
        "# key, value, encoding\n"
        "casa\t<def>casa\\tf.\\nEdificio</def>\n"
        "sol\t<def>sol</def>\tstored\n"
        "gato\t<def>gato</def>\tbase64\n"
        "luna\t<def>luna</def>\tdeflate3\n"
        "alter::madrid\tMadrid||madrid de los austrias\n"
        "\n"
        "raw\t\\4as is\traw\n";
    // The same records go through each container, and the expected values do not depend on which
    // one is used.
    for (const char* container : {"tcb", "zel", "epub"}) {
        SCOPED_TRACE(container);
        const ChildResult result = runChild(kTool, {"store", "--dir", dir.path(), "--name", "dict", "--md5-name",
                                                    "--container", container, "--preset", preset, "--revision",
                                                    "Rev: 3"},
                                            records);
        ASSERT_EQ(0, result.exitCode) << result.err;
        StoreContainer kind = StoreContainer::Zel;
        // The name given on the command line is mapped to the enum by the writer's own function,
        // so that fileName below can work out the digest name the tool should have chosen.
        ASSERT_TRUE(StoreWriter::containerFromName(container, kind));
        const std::string file = dir.path() + "/" + StoreWriter::fileName("dict", kind, true);
        // Standard output holds the path of the written file and nothing else, so a script can use
        // it directly.
        EXPECT_EQ(file + "\n", result.out);

        // The reader is told only the plain name and the directory; it has to find the
        // digest-named file and its container by itself.
        std::unique_ptr<ISearch> store(DictionaryPath("dict", dir.path() + "/").constructSearcher());
        store->setKey(ZeltoKeys::contentKey);
        EXPECT_EQ("<def>casa\tf.\nEdificio</def>", store->get("casa"));
        EXPECT_EQ("<def>sol</def>", store->get("sol"));
        EXPECT_EQ("<def>gato</def>", store->get("gato"));
        EXPECT_EQ("<def>luna</def>", store->get("luna"));
        // Two headwords joined by || are one value to the store and come back unsplit.
        EXPECT_EQ("Madrid||madrid de los austrias", store->get("alter::madrid"));
        EXPECT_EQ("as is", store->get("raw"));
        // The --revision text is kept as an ordinary record under a reserved key.
        EXPECT_EQ("Rev: 3", store->get(StoreWriter::revisionKey));
        // The reader is released before its file is deleted. The deletion matters to the next
        // pass: all passes share the name dict, and a container left over from this one could
        // answer in place of the new one.
        store.reset();
        std::remove(file.c_str());
    }
}

TEST_F(DictBuilderCliTest, ConfigAndAutomatonReadBackThroughTheEngine)
{
    const std::string xml = dir.write("settings.xml", "<settings><property name=\"limit\" value=\"10\"/></settings>");
    ChildResult result = runChild(kTool, {"config", "--out", dir.file("settings.cfg"), "--wrap", "64", "--crlf", xml});
    ASSERT_EQ(0, result.exitCode) << result.err;
    // AppSettings receives just the directory, so the output name settings.cfg is part of what is
    // tested, as is its reading of text wrapped at 64 with CRLF line ends.
    AppSettings settings(dir.path() + "/");
    // The empty default would show up here if the property were not found.
    EXPECT_EQ("10", settings.get("limit", ""));

    result = runChild(kTool, {"wfa", "--out", dir.file("stems_es.wfa"), "--lemmas"},
                      "gatos\tgato\tN\ngatos\tgatos\tN\ncant\xC3\xB3\tcantar\tV\n");
    ASSERT_EQ(0, result.exitCode) << result.err;
    bin2_delaf_manager stems(dir.file("stems_es.wfa"));
    // The form gatos was given with two lemmas; the automaton returns both in one string, joined
    // by ||.
    EXPECT_EQ("gato||gatos", stems.get("gatos"));
    EXPECT_EQ("cantar", stems.get("cant\xC3\xB3"));

    result = runChild(kTool, {"wfa", "--out", dir.file("codes.wfa")}, "pies grandes\t1 0.N\n");
    ASSERT_EQ(0, result.exitCode) << result.err;
    // Without --lemmas the second field is a code with one number per word, telling how many
    // letters to cut from its end: 1 turns pies into pie, and 0 leaves grandes whole.
    EXPECT_EQ("pie grandes", bin2_delaf_manager(dir.file("codes.wfa")).get("pies grandes"));
}

TEST_F(DictBuilderCliTest, ImportersRunFromTheCommandLine)
{
    // freedict: a dictd database of two articles, the data uncompressed.
    dir.write("t.index", "00databaseshort\tA\tN\nrusia\tN\tX\ncasa\tk\tU\n");
    // The offsets in the index count bytes, not letters: N = 13 is the length of the first line
    // with its line feed, X = 23 that of the Rusia article, where the stress mark takes two bytes,
    // and k = 36 = 13 + 23 is where casa begins.
    dir.write("t.dict", "Test dict v1\nRusia /rˈusja/\nRussia\ncasa /kˈasa/\nhouse\n");
    ChildResult result = runChild(kTool, {"freedict", "--index", dir.file("t.index"), "--dict", dir.file("t.dict"),
                                          "--out", dir.file("freedict_t.tcb")});
    ASSERT_EQ(0, result.exitCode) << result.err;
    // The one alternative is rusia, which leads to Rusia; the index word casa equals its headword
    // and adds none.
    EXPECT_NE(std::string::npos, result.out.find("2 headwords, 1 alternative spellings")) << result.out;
    EXPECT_NE(std::string::npos, result.out.find("(Test dict v1)")) << result.out;
    {
        // The inner scope closes the store before the next importer runs.
        std::unique_ptr<ISearch> store(DictionaryPath("freedict_t", dir.path() + "/").constructSearcher());
        store->setKey(ZeltoKeys::contentKey);
        EXPECT_EQ("/rˈusja/\n1 Russia", store->get("Rusia"));
        EXPECT_EQ("Rusia", store->get("alter::rusia"));
    }

    // stems: forms on standard input, lemmas from a Hunspell dictionary.
    const std::string aff = dir.write("t.aff", "SET UTF-8\nSFX S Y 1\nSFX S 0 s .\n");
    // The only suffix rule adds an s, so each entry with the flag S accepts its plain form and its
    // plural.
    const std::string dic = dir.write("t.dic", "2\ngato/S\ncasa/S\n");
    result = runChild(kTool, {"stems", "--aff", aff, "--dic", dic, "--out", dir.file("stems_t.wfa")},
                      "gato\ngatos\ncasas\nGatos\nperros\n");
    ASSERT_EQ(0, result.exitCode) << result.err;
    // The capitalised Gatos is the one left out. Of the four forms kept, gatos and casas give
    // pairs, while gato, already its own lemma, and perros, not in the dictionary, are the two
    // without.
    EXPECT_NE(std::string::npos, result.out.find("2 pairs from 4 forms (5 read, 1 left out, 2 without")) << result.out;
    EXPECT_EQ("gato", bin2_delaf_manager(dir.file("stems_t.wfa")).get("gatos"));
    result = runChild(kTool, {"stems", "--aff", aff, "--dic", dic, "--out", dir.file("capped.wfa"), "--max-pairs", "1"},
                      "gatos\ncasas\n");
    ASSERT_EQ(0, result.exitCode) << result.err;
    // Both forms would give a pair, so the limit of 1 is reached. That is no failure: the exit
    // code stays 0 and the notice goes to standard error.
    EXPECT_NE(std::string::npos, result.err.find("stopped at 1 pairs")) << result.err;

    // corpus: a word list and a catalog's originals.
    const std::string words = dir.write("words", "uno\ndos\ntres\n");
    result = runChild(kTool, {"corpus", "--out", dir.file("corpus.txt"), "--words-per-line", "2", words});
    ASSERT_EQ(0, result.exitCode) << result.err;
    // Three words at two per line fill one line and start a second.
    EXPECT_EQ(dir.file("corpus.txt") + ": 2 lines\n", result.out);
    std::ifstream corpus(dir.file("corpus.txt"));
    std::stringstream buffer;
    buffer << corpus.rdbuf();
    const std::string text = buffer.str();
    EXPECT_EQ(2, std::count(text.begin(), text.end(), '\n'));
}

TEST_F(DictBuilderCliTest, BadUseGetsAClearMessage)
{
    struct Row
    {
        std::vector<std::string> args;
        std::string input;
        int exitCode;
        std::string message;
    };
    // Exit code 2 stands for a wrong command line, 1 for input or files that fail once the command
    // line was accepted. The freedict rows with the files i and d expect 2 although no such files
    // are made here, so the arguments have to be checked before anything is opened. Line numbers
    // in the messages count from 1.
    const Row rows[] = {
        {{}, "", 2, "no command given"},
        {{"pack"}, "", 2, "unknown command pack"},
        {{"store", "--out", dir.file("x.zel"), "--bogus"}, "", 2, "unknown option --bogus"},
        {{"store", "--out", dir.file("x.zip")}, "", 2, "cannot tell the container"},
        {{"store", "--out", dir.file("x.zel"), "--encoding", "zip"}, "", 2, "unknown encoding zip"},
        {{"store", "--out", dir.file("x.epub"), "--epub-prefix-size", "1015"}, "", 2, "1024-byte block"},
        {{"store", "--out", dir.file("x.zel")}, "k\tv\nno tab here\n", 1, "line 2: expected KEY<TAB>VALUE"},
        {{"store", "--out", dir.file("x.zel")}, "k\tv\tzip\n", 1, "line 1: unknown encoding zip"},
        {{"store", "--out", dir.file("x.zel"), dir.file("absent.tsv")}, "", 1, "cannot read"},
        {{"store", "--out", dir.file("no/such/dir/x.zel")}, "", 1, "no/such/dir"},
        {{"config", dir.file("any.xml")}, "", 2, "config needs --out"},
        {{"config", "--out", dir.file("c.cfg"), "--wrap", "x"}, "", 2, "bad --wrap x"},
        {{"wfa", "--out", dir.file("w.wfa"), "--lemmas"}, "gatos\tgato\n", 1, "line 1: expected FORM<TAB>LEMMA<TAB>GRAMMAR"},
        {{"wfa", "--out", dir.file("w.wfa")}, "gatos\t\n", 1, "line 1: empty form or code"},
        {{"freedict", "--index", "i", "--dict", "d"}, "", 2, "freedict needs --index, --dict and --out"},
        {{"freedict", "--index", "i", "--dict", "d", "--out", dir.file("f.zip")}, "", 2, "cannot tell the container"},
        {{"freedict", "--index", dir.file("absent.index"), "--dict", "d", "--out", dir.file("f.zel")}, "", 1,
         "cannot read"},
        {{"freedict", "--index", "i", "--dict", "d", "--out", dir.file("f.zel"), "extra"}, "", 2,
         "no input file is taken"},
        {{"stems", "--aff", "a", "--out", dir.file("s.wfa")}, "", 2, "stems needs --aff, --dic and --out"},
        {{"stems", "--aff", dir.file("absent.aff"), "--dic", "d", "--out", dir.file("s.wfa")}, "", 1, "absent.aff"},
        {{"stems", "--aff", "a", "--dic", "d", "--out", dir.file("s.wfa"), "--max-pairs", "-1"}, "", 2,
         "bad --max-pairs -1"},
        {{"corpus", "--out", dir.file("c.txt")}, "", 2, "corpus needs at least one input"},
        {{"corpus", "--out", dir.file("c.txt"), dir.file("absent.mo")}, "", 1, "cannot read"},
        {{"corpus", "--out", dir.file("c.txt"), "--words-per-line", "0", "w"}, "", 2, "bad --words-per-line 0"},
    };
    for (const Row& row : rows) {
        const ChildResult result = runChild(kTool, row.args, row.input);
        SCOPED_TRACE(row.message);
        EXPECT_EQ(row.exitCode, result.exitCode);
        // Only a part of the message is compared, so its wording around that part may change
        // freely.
        EXPECT_NE(std::string::npos, result.err.find(row.message)) << result.err;
    }
    // Several rows above name x.zel as output, one of them with a good record before the bad line.
    // None may leave a file behind, not even a partial one.
    EXPECT_FALSE(std::ifstream(dir.file("x.zel")).good());
}

}  // namespace
