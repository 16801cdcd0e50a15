/*
 * Builds stores and reads them back through Tokyo Cabinet itself, so the file format is checked
 * apart from the writer's own code. A writer works in order: construct it, check isOpen, set the
 * leaf size or EPUB prefix, put the records, then call finish. The target file appears only with
 * finish; a writer that goes away earlier leaves the folder empty. A bad path is reported through
 * isOpen and error, and later puts and finish return false.
 */
#include "StoreWriter.h"

#include "BuilderCrypto.h"
#include "FixtureDir.h"

#include <gtest/gtest.h>
#include <tcutil.h>
#include <tcbdb.h>
#include <tchdb.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads a record straight through Tokyo Cabinet.
std::string readRecord(const std::string& path, const std::string& key)
{
    TCBDB* bdb = tcbdbnew();
    // The bracketed texts tell a file that would not open from a missing key, which an empty
    // string could not.
    std::string value = "<not opened>";
    if (tcbdbopen(bdb, path.c_str(), BDBOREADER)) {
        int size = 0;
        // tcbdbget returns malloc'ed memory and gives the length apart, so zero bytes survive;
        // free accepts the null of a missing key.
        void* data = tcbdbget(bdb, key.data(), static_cast<int>(key.size()), &size);
        value = data ? std::string(static_cast<char*>(data), static_cast<size_t>(size)) : "<absent>";
        free(data);
        tcbdbclose(bdb);
    }
    tcbdbdel(bdb);
    return value;
}

TEST(StoreWriter, FileNamesArePlainOrMd5)
{
    EXPECT_EQ("000001.tcb", StoreWriter::fileName("000001", StoreContainer::Tcb));
    // With the last argument true, the name is the MD5 of the identifier in hex, and the extension
    // stays readable.
    EXPECT_EQ("f59b7efafd800e27b47a488d30615c73.zel", StoreWriter::fileName("FFFFFF", StoreContainer::Zel, true));
    EXPECT_EQ(BuilderCrypto::md5Hex("stems_es") + ".epub", StoreWriter::fileName("stems_es", StoreContainer::Epub, true));
    StoreContainer container;
    EXPECT_TRUE(StoreWriter::containerFromName("epub", container));
    EXPECT_EQ(StoreContainer::Epub, container);
    EXPECT_FALSE(StoreWriter::containerFromName("zip", container));
}

TEST(StoreWriter, WritesTokyoCabinetFilesWithTheReservedRecords)
{
    FixtureDir dir;
    for (StoreContainer container : {StoreContainer::Tcb, StoreContainer::Zel}) {
        const std::string path = dir.file("d." + StoreWriter::extension(container));
        StoreWriter writer(path, container);
        ASSERT_TRUE(writer.isOpen()) << writer.error();
        ASSERT_TRUE(writer.setPresetDictionary("preset text"));
        ASSERT_TRUE(writer.putRevision("Rev: 7"));
        ASSERT_TRUE(writer.putAlternatives("madrid", {"Madrid", "madrid de los austrias"}));
        ASSERT_TRUE(writer.putRaw(std::string("k\0y", 3), std::string("v\0w", 3)));
        ASSERT_FALSE(std::filesystem::exists(path));
        ASSERT_TRUE(writer.finish()) << writer.error();

        // The preset dictionary is stored bare, while the revision and the alternatives carry the
        // \4 marker of the stored form.
        EXPECT_EQ("preset text", readRecord(path, StoreWriter::presetDictionaryKey));
        EXPECT_EQ("\\4Rev: 7", readRecord(path, StoreWriter::revisionKey));
        EXPECT_EQ("\\4Madrid||madrid de los austrias", readRecord(path, "alter::madrid"));
        EXPECT_EQ(std::string("v\0w", 3), readRecord(path, std::string("k\0y", 3)));
        // No working file with "building" in its name may remain after finish.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            EXPECT_EQ(std::string::npos, entry.path().string().find("building")) << entry.path();
        }
    }
}

// A large store gets about a bucket per page, so that reading a page walks
// no chain; the leaf size asked for is kept.
TEST(StoreWriter, FinishedFileIsSizedForItsPages)
{
    FixtureDir dir;
    StoreWriter writer(dir.file("big.tcb"), StoreContainer::Tcb);
    writer.setLeafRecords(16);
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(writer.putRaw("key" + std::to_string(i), "value " + std::to_string(i)));
    ASSERT_TRUE(writer.finish()) << writer.error();

    TCBDB* bdb = tcbdbnew();
    ASSERT_TRUE(tcbdbopen(bdb, dir.file("big.tcb").c_str(), BDBOREADER));
    EXPECT_EQ(20000u, tcbdbrnum(bdb));
    // Read from the handle's own field, which Tokyo Cabinet fills from the file on opening.
    EXPECT_EQ(16u, bdb->lmemb);
    // Pages: the leaves and the inner nodes, one hash record each.
    const uint64_t pages = tchdbrnum(bdb->hdb);
    // 20000 records at 16 a leaf need at least 1250 leaves.
    EXPECT_GE(pages, 20000u / 16);
    EXPECT_GE(tchdbbnum(bdb->hdb), pages);
    tcbdbclose(bdb);
    tcbdbdel(bdb);
    EXPECT_EQ("value 12345", readRecord(dir.file("big.tcb"), "key12345"));
}

TEST(StoreWriter, EpubHoldsPrefixMarkerAndDatabase)
{
    FixtureDir dir;
    StoreWriter writer(dir.file("book.epub"), StoreContainer::Epub);
    writer.setEpubPrefix(std::string(3000, '#'));
    writer.putRaw("k", "v");
    ASSERT_TRUE(writer.finish()) << writer.error();

    const std::string file = readFile(dir.file("book.epub"));
    EXPECT_EQ(std::string(3000, '#'), file.substr(0, 3000));
    // The marker is 14 bytes, so after the 3000-byte prefix the database starts at offset 3014.
    EXPECT_EQ("Zelto\n1.0:910\n", file.substr(3000, 14));
    const std::string image = dir.write("image.tcb", file.substr(3014));
    EXPECT_EQ("v", readRecord(image, "k"));
}

TEST(StoreWriter, UnfinishedOrImpossibleStoresLeaveNothing)
{
    FixtureDir dir;
    {
        // Destroyed without finish at the end of this block.
        StoreWriter writer(dir.file("abandoned.zel"), StoreContainer::Zel);
        writer.putRaw("k", "v");
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    StoreWriter impossible(dir.file("no/such/folder/x.zel"), StoreContainer::Zel);
    EXPECT_FALSE(impossible.isOpen());
    EXPECT_NE(std::string::npos, impossible.error().find("no/such/folder"));
    EXPECT_FALSE(impossible.putRaw("k", "v"));
    EXPECT_FALSE(impossible.finish());

    StoreWriter writer(dir.file("nul.zel"), StoreContainer::Zel);
    // A zero byte is refused here, although putRaw takes one in keys and values.
    EXPECT_FALSE(writer.setPresetDictionary(std::string("a\0b", 3)));
}

}  // namespace
