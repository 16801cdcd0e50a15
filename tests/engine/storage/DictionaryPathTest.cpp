/*
 * Checks how a dictionary name is turned into a file and then into a searchable store. The tests
 * put files into the fixture's folder, build a DictionaryPath from a name and that folder, and
 * compare the chosen file and the class that constructSearcher returns. Name resolution is tested
 * with one-byte files, because there only existence matters. The store tests write real data with
 * StoreWriter or WfaWriter first and read it back through the same lookup.
 */
#include "DictionaryPath.h"

#include "BuilderCrypto.h"
#include "DictionaryNameEncrypter.h"
#include "NullSearch.h"
#include "StoreTestSupport.h"
#include "StoreWriter.h"
#include "WfaWriter.h"
#include "ZeltoKeys.h"
#include "bin2_delaf_manager.h"
#include "zelManager.h"

#include <cstdlib>
#include <memory>

namespace {

class DictionaryPathTest : public StoreTest
{
protected:
    // One byte of content is enough where a test only resolves names and never constructs a
    // searcher.
    void touch(const std::string& name) { dir.write(name, "x"); }

    std::string md5(const std::string& name) { return BuilderCrypto::md5Hex(name); }
};

TEST_F(DictionaryPathTest, CandidatesTakeExtensionOrderBeforeNameForm)
{
    // This test creates no file, so the candidate list has to come out whether or not anything
    // exists.
    DictionaryPath path("000001", folder());
    const std::string m = md5("000001");
    // The extension is the outer order and the name form the inner one, so both .tcb names precede
    // either .zel name. Four extensions times two forms give eight entries.
    EXPECT_EQ((std::vector<std::string>{"000001.tcb", m + ".tcb", "000001.zel", m + ".zel", "000001.epub",
                                        m + ".epub", "000001.wfa", m + ".wfa"}),
              path.getCandidates());
}

TEST_F(DictionaryPathTest, FirstExistingCandidateWins)
{
    const std::string m = md5("dict");
    struct Row
    {
        std::vector<std::string> files;
        std::string chosen;
    };
    // The first row has a plain name, but the MD5 name wins because .tcb outranks .zel. In the
    // second the extensions are equal, so the plain form decides. The third repeats the first case
    // with .epub over .wfa, and the last shows that an MD5 name is enough by itself.
    const Row rows[] = {
        {{"dict.zel", m + ".tcb"}, m + ".tcb"},
        {{"dict.tcb", m + ".tcb"}, "dict.tcb"},
        {{m + ".epub", "dict.wfa"}, m + ".epub"},
        {{"dict.wfa", m + ".wfa"}, "dict.wfa"},
        {{m + ".wfa"}, m + ".wfa"},
    };
    for (const Row& row : rows) {
        // Each row needs a new folder. In a shared one, dict.tcb from the second row would win in
        // every later row.
        FixtureDir rowDir;
        for (const std::string& file : row.files) {
            rowDir.write(file, "x");
        }
        DictionaryPath path("dict", rowDir.path() + "/");
        EXPECT_TRUE(path.isFound());
        EXPECT_EQ(row.chosen, path.getFileName());
        EXPECT_EQ(rowDir.path() + "/" + row.chosen, path.getFilePath());
        // The full path is the file path plus the open mode, so it can't be used directly as a
        // file name.
        EXPECT_EQ(rowDir.path() + "/" + row.chosen + "#mode=r", path.getFullPath());
    }
}

TEST_F(DictionaryPathTest, EncryptedNameIsTheMd5OfTheName)
{
    EXPECT_EQ(md5("FFFFFF"), DictionaryNameEncrypter().encryptName("FFFFFF"));
    // The literal pins the digest itself. The comparison above would still hold if both helpers
    // changed in the same way.
    EXPECT_EQ("f59b7efafd800e27b47a488d30615c73", DictionaryNameEncrypter().encryptName("FFFFFF"));
}

TEST_F(DictionaryPathTest, MissingFileGivesTheLoggedNullStore)
{
    DictionaryPath path("gone", folder());
    EXPECT_FALSE(path.isFound());
    // A miss still yields a name, built from the dictionary's own: "gone" becomes
    // "_gone_not_found". It also shows up in the log line checked below.
    EXPECT_EQ("_gone_not_found", path.getFileName());
    std::unique_ptr<ISearch> store(path.constructSearcher());
    ASSERT_NE(nullptr, dynamic_cast<NullSearch*>(store.get()));
    EXPECT_TRUE(store->isNull());
    EXPECT_EQ("null path", store->getPath());
    EXPECT_EQ("", store->get("anything"));
    // Starts nonzero so that the check for 0 proves getRaw wrote the size.
    int size = 4;
    char* raw = store->getRaw("anything", size);
    ASSERT_NE(nullptr, raw);
    EXPECT_EQ(0, size);
    EXPECT_EQ('\0', raw[0]);
    // The caller owns the raw buffer, even for a miss, and releases it with free rather than
    // delete.
    std::free(raw);
    std::unique_ptr<ISearch> copy(store->clone());
    EXPECT_TRUE(copy->isNull());

    const std::string log = logText();
    EXPECT_NE(std::string::npos, log.find("DictionaryFileSystem::init:using file [" + folder()
                                          + "_gone_not_found#mode=r] for dictionary[gone]"))
        << log;
    EXPECT_NE(std::string::npos,
              log.find("DictionaryPath::constructSearcher:Dictionary[gone] is missing. Constructing NullSearch"))
        << log;
}

TEST_F(DictionaryPathTest, StoreClassFollowsTheFileEnding)
{
    WfaWriter wfa;
    std::string error;
    ASSERT_TRUE(wfa.add("gatos", "_1.N", error));
    ASSERT_TRUE(wfa.write(dir.file("stems_es.wfa"), error));
    // No records are needed, since only the class chosen for this file is examined.
    StoreWriter store(dir.file("x.wfa.zel"), StoreContainer::Zel);
    ASSERT_TRUE(store.finish());

    // The DictionaryPath is a temporary that is gone after this statement, so the store must work
    // without it.
    std::unique_ptr<ISearch> stems(DictionaryPath("stems_es", folder()).constructSearcher());
    ASSERT_NE(nullptr, dynamic_cast<bin2_delaf_manager*>(stems.get()));
    // The stems store reports the bare file path, without the "#mode=r" that a zelManager's path
    // carries.
    EXPECT_EQ(dir.file("stems_es.wfa"), stems->getPath());
    EXPECT_EQ("gato", stems->get("gatos"));

    // A name that merely contains ".wfa" is a dictionary store.
    std::unique_ptr<ISearch> dictionary(DictionaryPath("x.wfa", folder()).constructSearcher());
    EXPECT_NE(nullptr, dynamic_cast<zelManager*>(dictionary.get()));
}

TEST_F(DictionaryPathTest, CloneResolvesTheSameFile)
{
    touch(md5("dict") + ".zel");
    DictionaryPath path("dict", folder());
    std::unique_ptr<IDictionaryPath> copy(path.clone());
    EXPECT_EQ(path.getFullPath(), copy->getFullPath());
}

// One dictionary per container and name form, with records in every
// encoding, read back through the file lookup.
TEST_F(DictionaryPathTest, DictionariesInEveryContainerReadBack)
{
    const std::string contentKey = ZeltoKeys::contentKey;
    // Only the writer is given this text. The reading side receives just the path and the content
    // key.
    const std::string preset = "<def><b></b> m. f. adj. Del lat. </def>";
    struct Record
    {
        std::string key;
        std::string text;
        RecordEncoding encoding;
    };
    // The four encodings all occur here. The literals are split after \xAD because the "fe" of
    // "fero" would otherwise be read as more hex digits of the escape.
    const std::vector<Record> records = {
        {"casa", "<def><b>casa</b> f. Edificio para habitar.</def>", RecordEncoding::Compressed},
        {"perro", "<def><b>perro</b> m. Mam\xC3\xAD" "fero carn\xC3\xADvoro.</def>", RecordEncoding::Compressed3},
        {"gato", "<def><b>gato</b> m. Mam\xC3\xAD" "fero felino.</def>", RecordEncoding::Base64},
        {"sol", "<def><b>sol</b> m. Estrella.</def>", RecordEncoding::Stored},
        {"alter::madrid", "Madrid||madrid de los austrias", RecordEncoding::Compressed},
        {StoreWriter::revisionKey, "Rev: 2013-05||build 7", RecordEncoding::Stored},
    };

    struct Layout
    {
        StoreContainer container;
        bool md5Name;
    };
    const Layout layouts[] = {
        {StoreContainer::Tcb, false}, {StoreContainer::Tcb, true},  {StoreContainer::Zel, false},
        {StoreContainer::Zel, true},  {StoreContainer::Epub, false}, {StoreContainer::Epub, true},
    };
    for (const Layout& layout : layouts) {
        // Each layout gets its own name because all six files share one folder. If the plain and
        // MD5 layouts of a container used the same name, the plain file would be found for both.
        const std::string name = "dict_" + StoreWriter::extension(layout.container) + (layout.md5Name ? "_md5" : "");
        SCOPED_TRACE(name);
        StoreWriter writer(dir.file(StoreWriter::fileName(name, layout.container, layout.md5Name)), layout.container);
        writer.setContentKey(contentKey);
        ASSERT_TRUE(writer.setPresetDictionary(preset));
        for (const Record& record : records) {
            ASSERT_TRUE(writer.putRecord(record.key, record.text, record.encoding)) << writer.error();
        }
        ASSERT_TRUE(writer.finish()) << writer.error();

        DictionaryPath path(name, folder());
        ASSERT_TRUE(path.isFound());
        std::unique_ptr<ISearch> store(path.constructSearcher());
        ASSERT_NE(nullptr, dynamic_cast<zelManager*>(store.get()));
        EXPECT_FALSE(store->isNull());
        EXPECT_EQ(path.getFullPath(), store->getPath());

        store->setKey(contentKey);
        for (const Record& record : records) {
            EXPECT_EQ(record.text, store->get(record.key)) << record.key;
        }
        // The store stays open while the key changes, so texts already read with the right key
        // must not be returned again.
        store->setKey("not the content key");
        for (const Record& record : records) {
            // Stored records are not enciphered and read the same under any key: "sol" still
            // returns its text here, while "gato" gives an empty string rather than garbage.
            const bool enciphered = record.encoding != RecordEncoding::Stored;
            EXPECT_EQ(enciphered ? "" : record.text, store->get(record.key)) << record.key;
        }
    }

    std::unique_ptr<ISearch> missing(DictionaryPath("dict_missing", folder()).constructSearcher());
    EXPECT_TRUE(missing->isNull());
    EXPECT_EQ("", missing->get("casa"));
}

}  // namespace
