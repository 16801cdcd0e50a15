// Training text from message catalogs (made by gettext's own msgfmt) and
// word lists.
#include "ChildProcess.h"
#include "FixtureDir.h"
#include "MoCatalog.h"
#include "TrainingCorpus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

// The entry with the empty msgid is the catalog's header, not a message. In the compiled file
// msgfmt puts the context before "Open" with a separator byte and keeps plural forms in one string
// split by zero bytes, so the reader has to undo both.
const char kPo[] =
    "msgid \"\"\n"
    "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"
    "\n"
    "msgid \"cannot open %s for reading\"\n"
    "msgstr \"no se puede abrir %s para leer\"\n"
    "\n"
    "msgctxt \"menu\"\n"
    "msgid \"Open\"\n"
    "msgstr \"Abrir\"\n"
    "\n"
    "msgid \"%d file was removed\"\n"
    "msgid_plural \"%d files were removed\"\n"
    "msgstr[0] \"se eliminó %d archivo\"\n"
    "msgstr[1] \"se eliminaron %d archivos\"\n";

class TrainingCorpusTest : public testing::Test
{
protected:
    // The catalog as msgfmt writes it, in either byte order.
    std::string catalog(const std::string& endianness)
    {
        const std::string po = dir.write("t.po", kPo);
        // The byte order is part of the name, so the two catalogs can stand side by side.
        const std::string mo = dir.file("t-" + endianness + ".mo");
        const ChildResult result = runChild("/usr/bin/msgfmt", {"--endianness=" + endianness, "-o", mo, po});
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns a string.
        EXPECT_EQ(0, result.exitCode) << result.err;
        return mo;
    }

    FixtureDir dir;
};

TEST_F(TrainingCorpusTest, CatalogMessagesInBothByteOrders)
{
    for (const char* endianness : {"little", "big"}) {
        SCOPED_TRACE(endianness);
        MoCatalog mo;
        std::string error;
        ASSERT_TRUE(mo.read(catalog(endianness), error)) << error;
        // A set, so the order of messages in the catalog does not matter.
        std::set<std::pair<std::vector<std::string>, std::vector<std::string>>> messages;
        for (const MoCatalog::Message& message : mo.messages()) {
            messages.insert({message.originals, message.translations});
        }
        const std::set<std::pair<std::vector<std::string>, std::vector<std::string>>> expected = {
            {{"cannot open %s for reading"}, {"no se puede abrir %s para leer"}},
            {{"Open"}, {"Abrir"}},
            {{"%d file was removed", "%d files were removed"}, {"se eliminó %d archivo", "se eliminaron %d archivos"}},
        };
        EXPECT_EQ(expected, messages);
    }
}

TEST_F(TrainingCorpusTest, DamagedCatalogsAreRefused)
{
    std::string bytes;
    {
        std::ifstream in(catalog("little"), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        bytes = buffer.str();
    }
    MoCatalog mo;
    std::string error;
    EXPECT_FALSE(mo.parse("", error));
    EXPECT_FALSE(mo.parse("not a catalog at all", error));
    EXPECT_NE(std::string::npos, error.find("not a message catalog"));
    // 14 bytes hold the 4-byte magic number but not the whole 28-byte header, so the kind is
    // recognised and the length is refused.
    EXPECT_FALSE(mo.parse(bytes.substr(0, 14), error));
    EXPECT_NE(std::string::npos, error.find("cut short"));
    // The last string's bytes are gone.
    EXPECT_FALSE(mo.parse(bytes.substr(0, bytes.size() - 12), error));
    // The tables near the front can still be read; it is a string's offset and length that now
    // reach past the end.
    EXPECT_NE(std::string::npos, error.find("outside the catalog"));
    EXPECT_TRUE(mo.messages().empty());
    EXPECT_FALSE(mo.read(dir.file("absent.mo"), error));
    EXPECT_NE(std::string::npos, error.find("absent.mo"));
}

TEST(TrainingCorpus, CleansMessageText)
{
    // A percent sign followed by a space is no placeholder here, so "50% de los" loses the number
    // but keeps "de". A hyphen stays inside a word, as in "peut-être", and goes when it leads one,
    // as in "--all". The last literal is split because \xA0 would otherwise take in the b as a hex
    // digit.
    const std::pair<std::string, std::string> rows[] = {
        {"cannot open %s for reading", "cannot open for reading"},
        {"%-10.3lf%% done, 50% de los", "done, de los"},
        {"  -a, --all     do not ignore entries", "a, all do not ignore entries"},
        {"¿Continuar? [S/n] «sí»", "¿Continuar? S n sí"},
        {"peut-être l'été × 2", "peut-être l'été"},
        {"_Archivo &Edit <b>x</b>", "Archivo Edit b x b"},
        {"a\xC2\xA0" "b\tc", "a b c"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.second, TrainingCorpus::clean(row.first)) << row.first;
    }
}

TEST(TrainingCorpus, ShortLinesAndWordListsBecomeLines)
{
    TrainingCorpus corpus;
    corpus.addText("Open\nno se puede abrir el archivo\nSave as\n");
    // One or two words are too few for a line; six are enough.
    EXPECT_EQ(std::vector<std::string>{"no se puede abrir el archivo"}, corpus.lines());

    std::vector<std::string> words;
    for (int i = 0; i < 100; ++i) {
        words.push_back("w" + std::to_string(i));
    }
    words.push_back("");
    TrainingCorpus lists;
    lists.addWords(words, 30, 7);
    // Four lines of 7 and one of 2.
    ASSERT_EQ(5u, lists.lines().size());  // 30 words, 7 a line
    std::multiset<std::string> taken;
    for (const std::string& line : lists.lines()) {
        std::istringstream in(line);
        std::string word;
        while (in >> word) {
            taken.insert(word);
        }
    }
    EXPECT_EQ(30u, taken.size());
    EXPECT_EQ(1u, taken.count("w0"));
    EXPECT_EQ(1u, taken.count("w30"));  // w0, w3, w6, w10, ... spread evenly
    // At a step of about 3.3 the tenth pick is w30 and the next w33, so w31 is passed over.
    EXPECT_EQ(0u, taken.count("w31"));

    TrainingCorpus again;
    again.addWords(words, 30, 7);
    // The choice of words is repeatable: the same input gives the same text.
    EXPECT_EQ(lists.text(), again.text());
    EXPECT_EQ('\n', again.text().back());
}

}  // namespace
