#include "search_tokyo.h"

#include "StoreTestSupport.h"
#include "StoreWriter.h"

#include <cstdlib>
#include <memory>

namespace {

class SearchTokyoTest : public StoreTest
{
protected:
    // An .epub file whose marker follows `prefix`, holding k -> "v".
    std::string makeEpub(const std::string& name, const std::string& prefix)
    {
        StoreWriter writer(dir.file(name), StoreContainer::Epub);
        writer.setEpubPrefix(prefix);
        writer.putRaw("k", "v");
        EXPECT_TRUE(writer.finish()) << writer.error();
        return dir.file(name);
    }

    std::string makeStore(const std::string& name, StoreContainer container)
    {
        StoreWriter writer(dir.file(name), container);
        writer.putRaw("plain", "text");
        writer.putRaw("nul", std::string("a\0b", 3));
        writer.putRaw(std::string("bin\0key", 7), "binary key");
        EXPECT_TRUE(writer.finish()) << writer.error();
        return dir.file(name);
    }
};

// The marker is searched block by block (1024 bytes); it must lie wholly in
// one complete block.
TEST_F(SearchTokyoTest, EpubMarkerIsFoundOnlyWithinOneBlock)
{
    struct Row
    {
        size_t prefix;
        int offset;
    };
    const Row rows[] = {
        {0, 0}, {1000, 1000}, {1010, 1010}, {1011, -1}, {1024 + 1015, -1}, {2048, 2048}, {5000, 5000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.prefix);
        const std::string path = makeEpub("book" + std::to_string(row.prefix) + ".epub", std::string(row.prefix, '.'));
        EXPECT_EQ(row.offset, findEpubMarker(path + "#mode=r"));

        testing::internal::CaptureStderr();
        search_tokyo store(path + "#mode=r");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(row.offset, store.getOffset());
        if (row.offset >= 0) {
            EXPECT_EQ("", err);
            EXPECT_EQ("v", store.get("k"));
        } else {
            EXPECT_EQ("cannot open epub database: " + path + "#mode=r\n", err);
            EXPECT_EQ("", store.get("k"));
        }
    }
}

TEST_F(SearchTokyoTest, FileShorterThanOneBlockHasNoMarker)
{
    const std::string path = dir.write("short.epub", std::string("Zelto\n1.0:910\n") + std::string(500, 'x'));
    EXPECT_EQ(-1, findEpubMarker(path));
    EXPECT_EQ(-1, findEpubMarker(dir.file("absent.epub")));
}

// A clone reopens the embedded database at the known offset; it does not scan
// again (a decoy marker before the real one would stop a scan).
TEST_F(SearchTokyoTest, CloneReopensAtTheKnownOffset)
{
    std::string prefix(5000, '.');
    prefix.replace(2000, 14, "Zelto\n1.0:910\n");
    const std::string path = makeEpub("decoy.epub", prefix) + "#mode=r";
    ASSERT_EQ(2000, findEpubMarker(path));

    testing::internal::CaptureStderr();
    search_tokyo scanned(path);
    EXPECT_EQ("cannot open epub database: " + path + "\n", testing::internal::GetCapturedStderr());

    search_tokyo store(path, 5000);
    EXPECT_EQ("v", store.get("k"));
    std::unique_ptr<ISearch> copy(store.clone());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(5000, static_cast<search_tokyo*>(copy.get())->getOffset());
    EXPECT_EQ("v", copy->get("k"));
    EXPECT_EQ(path, copy->getPath());
}

TEST_F(SearchTokyoTest, NegativeOffsetFailsWithoutScanning)
{
    const std::string path = makeEpub("good.epub", std::string(100, '.'));
    testing::internal::CaptureStderr();
    search_tokyo store(path, -1);
    EXPECT_EQ("cannot open epub database: " + path + "\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(-1, store.getOffset());
    EXPECT_EQ("", store.get("k"));
}

TEST_F(SearchTokyoTest, ValuesComeBackWholeFromGetRawAndCutAtNulFromGet)
{
    for (StoreContainer container : {StoreContainer::Tcb, StoreContainer::Zel, StoreContainer::Epub}) {
        SCOPED_TRACE(StoreWriter::extension(container));
        const std::string path = makeStore("store." + StoreWriter::extension(container), container) + "#mode=r";
        search_tokyo store(path);
        EXPECT_EQ(path, store.getPath());
        EXPECT_FALSE(store.isNull());

        int size = -1;
        char* raw = store.getRaw("nul", size);
        ASSERT_NE(nullptr, raw);
        EXPECT_EQ(3, size);
        EXPECT_EQ(std::string("a\0b\0", 4), std::string(raw, 4));
        std::free(raw);
        EXPECT_EQ("a", store.get("nul"));

        raw = store.getRaw(std::string("bin\0key", 7), size);
        ASSERT_NE(nullptr, raw);
        EXPECT_EQ("binary key", std::string(raw, static_cast<size_t>(size)));
        std::free(raw);
        EXPECT_EQ("", store.get("absent"));
        EXPECT_EQ("text", store.get("plain"));

        size = 5;
        EXPECT_EQ(nullptr, store.getRaw("absent", size));
        EXPECT_EQ(0, size);
    }
}

TEST_F(SearchTokyoTest, MissingFilesAreReportedAndFindNothing)
{
    struct Row
    {
        std::string path;
        std::string message;
    };
    const Row rows[] = {
        {dir.file("absent.tcb#mode=r"), "cannot open tokyo database: "},
        {dir.file("absent.zel#mode=r"), "cannot open zel database: "},
        {dir.file("absent.epub#mode=r"), "cannot open epub database: "},
        // The .tcb test comes first and is a plain substring search.
        {dir.file("absent.tcb.epub#mode=r"), "cannot open tokyo database: "},
    };
    for (const Row& row : rows) {
        testing::internal::CaptureStderr();
        search_tokyo store(row.path);
        EXPECT_EQ(row.message + row.path + "\n", testing::internal::GetCapturedStderr());
        EXPECT_TRUE(store.isNull());
        EXPECT_EQ("", store.get("k"));
        int size = 3;
        EXPECT_EQ(nullptr, store.getRaw("k", size));
        EXPECT_EQ(0, size);
    }
}

}  // namespace
