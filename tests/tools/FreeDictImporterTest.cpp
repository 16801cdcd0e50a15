// FreeDict articles in dictd form become text2html records and "alter::"
// spellings; what is written is read back by the engine's own store reader.
#include "DictdDatabase.h"
#include "FixtureDir.h"
#include "FreeDictImporter.h"
#include "StoreWriter.h"
#include "ZeltoKeys.h"

#include "DictionaryPath.h"
#include "EngineLogger.h"
#include "ISearch.h"

#include <gtest/gtest.h>
#include <tcbdb.h>
#include <tcutil.h>

#include <memory>

namespace {

using Senses = std::vector<std::string>;

TEST(FreeDictImporter, ParsesHeadwordPronunciationAndSenses)
{
    struct Row
    {
        std::string index;
        std::string text;
        std::string headword;
        std::string pronunciation;
        Senses senses;
    };
    // The headword comes from the article's first line, with the capitals and hyphens that the
    // index lacks; the index word serves only when that line is empty. A slash inside a word, as
    // in a/b, does not start a pronunciation. Indented lines continue the sense before them. A
    // number is removed only when a full stop and a space follow it, so 3.5 km stays whole as a
    // sense of its own.
    const Row rows[] = {
        {"casa", "casa /kˈasa/\nhouse\n", "casa", "/kˈasa/", {"house"}},
        {"a", "a /ˈa/\n1. at, to\n2. a, in\n", "a", "/ˈa/", {"at, to", "a, in"}},
        {"rusia", "Rusia /rˈusja/\nRussia\n", "Rusia", "/rˈusja/", {"Russia"}},
        {"cochecama", "coche\u2010cama /kˈotʃe/\nsleeping car\n", "coche-cama", "/kˈotʃe/", {"sleeping car"}},
        {"hola", "hola\r\nhello\r\n", "hola", "", {"hello"}},
        {"largo", "largo /l/\n1. first part\n   continued\n\n10. second\n3.5 km\n", "largo", "/l/",
         {"first part continued", "second", "3.5 km"}},
        {"a/b", "a/b\nslash\n", "a/b", "", {"slash"}},
        {"vacío", "\nnothing\n", "vacío", "", {"nothing"}},
        {"solo", "solo /s/\n", "solo", "/s/", {}},
        // Grammar after the pronunciation stays out of the headword.
        {"mit", "mit /mˈɪt/ ([+ dat]) <prep>\nwith <prep>\n", "mit", "/mˈɪt/ ([+ dat]) <prep>", {"with <prep>"}},
        {"akut-zeichen", "Akut-Zeichen /ˈɑkuːt tsˈaɪçən/ (´) <neut, n, sg>\nacute\n", "Akut-Zeichen",
         "/ˈɑkuːt tsˈaɪçən/ (´) <neut, n, sg>", {"acute"}},
    };
    for (const Row& row : rows) {
        const FreeDictImporter::Article article = FreeDictImporter::parse(row.index, row.text);
        EXPECT_EQ(row.headword, article.headword) << row.text;
        EXPECT_EQ(row.pronunciation, article.pronunciation) << row.text;
        EXPECT_EQ(row.senses, article.senses) << row.text;
    }
}

// Feeds twelve articles to one importer before each test, in dictionary order as open would
// deliver them. The list holds the hard cases: a repeated headword, pairs that differ only in case
// or accent, and an article without senses.
class FreeDictImportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        initLogger(dir.path());
        for (const auto& article : std::vector<std::pair<std::string, std::string>>{
                 {"a", "a /ˈa/\n1. at, to\n2. a, in\n"},
                 {"casa", "casa /kˈasa/\nhouse\n"},
                 {"rusia", "Rusia /rˈusja/\nRussia\n"},
                 {"alegría", "alegría /ˌaleɣɾˈia/\ngladness, joy\n"},
                 {"a", "a /ədei/\nal día\n"},
                 {"qué hora es", "¿qué hora es? /kˈe/\nwhat time is it?\n"},
                 {"papa", "papa /pˈapa/\npotato\n"},
                 {"papá", "papá /papˈa/\ndad\n"},
                 {"china", "China /tʃˈina/\nChina\n"},
                 {"china", "china /tʃˈina/\nporcelain\n"},
                 {"vacío", "vacío /bˈaθio/\n"},
                 {"ähnlich", "ähnlich /ˈɛːnlɪç/ <adj>\nsimilar\n"},
             }) {
            // The order of the calls matters, because the senses of a repeated headword are
            // numbered in the order they arrive.
            importer.add(DictdEntry{article.first, article.second});
        }
    }
    void TearDown() override { finalizeLogger(); }

    FixtureDir dir;
    FreeDictImporter importer;
};

TEST_F(FreeDictImportTest, MergesArticlesAndNumbersSensesAcrossThem)
{
    // Both articles for a end in one record: the second pronunciation gets its own line, and its
    // sense continues the count with 3. China and china stay two records, since headwords are
    // compared with their case.
    const std::map<std::string, std::string> expected = {
        {"a", "/ˈa/\n1 at, to\n2 a, in\n/ədei/\n3 al día"},
        {"casa", "/kˈasa/\n1 house"},
        {"Rusia", "/rˈusja/\n1 Russia"},
        {"alegría", "/ˌaleɣɾˈia/\n1 gladness, joy"},
        {"¿qué hora es?", "/kˈe/\n1 what time is it?"},
        {"papa", "/pˈapa/\n1 potato"},
        {"papá", "/papˈa/\n1 dad"},
        {"China", "/tʃˈina/\n1 China"},
        {"china", "/tʃˈina/\n1 porcelain"},
        {"ähnlich", "/ˈɛːnlɪç/ <adj>\n1 similar"},
    };
    EXPECT_EQ(expected, importer.records());
    // The one skipped article is vacío, which has a pronunciation but no sense. With the merge of
    // a, twelve articles thus leave ten records.
    EXPECT_EQ(1u, importer.skipped());
}

TEST_F(FreeDictImportTest, OtherSpellingsLeadToTheHeadword)
{
    // The whole map is compared, so a word with no other spelling, such as casa, must have no
    // entry. The question has three: the index word, that word without accents, and the headword
    // without accents. A spelling may itself be a headword: papa has its own record and still
    // leads to papá.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"rusia", {"Rusia"}},
        {"alegria", {"alegría"}},
        {"qué hora es", {"¿qué hora es?"}},
        {"que hora es", {"¿qué hora es?"}},
        {"¿que hora es?", {"¿qué hora es?"}},
        {"papa", {"papá"}},
        {"china", {"China"}},
        // The engine's case mapping keeps the capital Ä of a word typed
        // at a sentence start.
        {"Ähnlich", {"ähnlich"}},
        {"ahnlich", {"ähnlich"}},
    };
    EXPECT_EQ(expected, importer.alternatives());
}

TEST_F(FreeDictImportTest, StoreReadsBackEncipheredThroughTheEngine)
{
    const std::string path = dir.file("freedict_test.zel");
    {
        StoreWriter writer(path, StoreContainer::Zel);
        ASSERT_TRUE(writer.isOpen()) << writer.error();
        // The key is set before the first record is written, because the records are enciphered
        // with it.
        writer.setContentKey(ZeltoKeys::contentKey);
        std::string error;
        ASSERT_TRUE(importer.write(writer, RecordEncoding::Compressed, "Rev: 0.3.1", error)) << error;
        // The file has to be finished, and the writer gone with the end of this scope, before
        // Tokyo Cabinet opens it below.
        ASSERT_TRUE(writer.finish()) << writer.error();
    }

    // The preset dictionary holds the recurring words, and the records are
    // not stored in the clear.
    TCBDB* bdb = tcbdbnew();
    ASSERT_TRUE(tcbdbopen(bdb, path.c_str(), BDBOREADER));
    // tcbdbget2 returns a copy allocated with malloc, or null when the key is absent, so each
    // result is asserted first and freed afterwards.
    char* preset = tcbdbget2(bdb, StoreWriter::presetDictionaryKey);
    ASSERT_NE(nullptr, preset);
    // This pronunciation stands in the records of both China and china, which is what makes it
    // worth a place in the preset.
    EXPECT_NE(nullptr, strstr(preset, "/tʃˈina/"));
    free(preset);
    char* casa = tcbdbget2(bdb, "casa");
    ASSERT_NE(nullptr, casa);
    // A compressed record begins with a backslash and the digit 2.
    EXPECT_EQ(0, strncmp(casa, "\\2", 2));
    EXPECT_EQ(nullptr, strstr(casa, "house"));
    free(casa);
    tcbdbclose(bdb);
    tcbdbdel(bdb);

    std::unique_ptr<ISearch> store(DictionaryPath("freedict_test", dir.path() + "/").constructSearcher());
    store->setKey(ZeltoKeys::contentKey);
    // Every record is read back through the engine, so long and short values, accents and merged
    // articles all pass through the same decoding.
    for (const auto& record : importer.records()) {
        EXPECT_EQ(record.second, store->get(record.first)) << record.first;
    }
    EXPECT_EQ("Rusia", store->get("alter::rusia"));
    EXPECT_EQ("papá", store->get("alter::papa"));
    EXPECT_EQ("¿qué hora es?", store->get("alter::que hora es"));
    // A key without a record reads as an empty text; casa has no other spelling, and vacío below
    // was skipped by the importer.
    EXPECT_EQ("", store->get("alter::casa"));
    EXPECT_EQ("", store->get("vacío"));
    EXPECT_EQ("Rev: 0.3.1", store->get(StoreWriter::revisionKey));

    // The key can be changed on an open store, and with a wrong one the clear record must not
    // appear.
    store->setKey("another key of thirty-two bytes!");
    EXPECT_NE("/kˈasa/\n1 house", store->get("casa"));
}

TEST(FreeDictImporter, RevisionAndDescriptionComeFromTheInfoEntries)
{
    FixtureDir dir;
    const std::string data = "00-database-short\n   Spanish-English FreeDict Dictionary ver. 0.3.1\n"
                             "Spanish-English\n\nEdition: 0.3.1\nSize: 2\n"
                             "x\ny\n";
    // BE is 64 + 4 = 68, the length of the first two lines of the data. The info part takes o = 40
    // bytes more, so the article x begins at Bs = 64 + 44 = 108.
    dir.write("t.index", "00databaseshort\tA\tBE\n00databaseinfo\tBE\to\nx\tBs\tE\n");
    dir.write("t.dict", data);
    DictdDatabase database;
    std::string error;
    ASSERT_TRUE(database.open(dir.file("t.index"), dir.file("t.dict"), error)) << error;
    // The heading line that repeats the entry's name and the indent of the next line are not part
    // of the description.
    EXPECT_EQ("Spanish-English FreeDict Dictionary ver. 0.3.1", FreeDictImporter::description(database));
    // The revision is built from the Edition line of the info entry, not from the version in the
    // title.
    EXPECT_EQ("Rev: 0.3.1", FreeDictImporter::revision(database));

    // The same data under an index without database entries: both texts must come out empty,
    // though the words are still in the file.
    dir.write("u.index", "x\tA\tE\n");
    DictdDatabase bare;
    ASSERT_TRUE(bare.open(dir.file("u.index"), dir.file("t.dict"), error)) << error;
    EXPECT_EQ("", FreeDictImporter::description(bare));
    EXPECT_EQ("", FreeDictImporter::revision(bare));
}

}  // namespace
