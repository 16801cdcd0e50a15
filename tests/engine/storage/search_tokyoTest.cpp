/*
 * Writes small key-value stores to disk with StoreWriter, opens them again through search_tokyo
 * and checks what comes back for the .tcb, .zel and .epub containers. A test finishes the writer
 * before it opens the file, and adds "#mode=r" to the path it hands to the store. Problems with
 * opening are reported on standard error while the constructor runs, so the capture has to begin
 * before the store is declared. Raw values are handed over as allocated buffers, which the tests
 * release with free.
 */
#include "search_tokyo.h"

#include "StoreTestSupport.h"
#include "StoreWriter.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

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

    // The three records put a NUL in a value, a NUL in a key and none at all, so a caller can tell
    // length-based handling from C-string handling. The explicit lengths 3 and 7 are needed
    // because a plain literal would end at its first NUL.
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
    // The marker is 14 bytes long, so 1010 is the last start that fits the first block (1010 + 14
    // = 1024), while 1011 would need byte 1025. In the second block a start of 1015 ends at 1029
    // and fails in the same way. 5000 lies 904 bytes into the block at 4096 and fits.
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
    // The marker stands at offset 0, but the file has just 14 + 500 = 514 bytes, so no complete
    // block of 1024 exists to search.
    const std::string path = dir.write("short.epub", std::string("Zelto\n1.0:910\n") + std::string(500, 'x'));
    EXPECT_EQ(-1, findEpubMarker(path));
    EXPECT_EQ(-1, findEpubMarker(dir.file("absent.epub")));
}

// A clone reopens the embedded database at the known offset; it does not scan
// again (a decoy marker before the real one would stop a scan).
TEST_F(SearchTokyoTest, CloneReopensAtTheKnownOffset)
{
    std::string prefix(5000, '.');
    // Replacing 14 characters with 14 keeps the prefix at 5000 bytes, so the real marker stays at
    // 5000. The decoy at 2000 ends at 2014, inside the second block, and is therefore found first.
    prefix.replace(2000, 14, "Zelto\n1.0:910\n");
    const std::string path = makeEpub("decoy.epub", prefix) + "#mode=r";
    ASSERT_EQ(2000, findEpubMarker(path));

    testing::internal::CaptureStderr();
    // The scan settles on the decoy, which is followed by dots and not by a database, so opening
    // fails.
    search_tokyo scanned(path);
    EXPECT_EQ("cannot open epub database: " + path + "\n", testing::internal::GetCapturedStderr());

    // Passing the offset bypasses the scan, which makes the same file usable. The clone has to
    // carry this offset along, since a new scan would end at 2000 again.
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
    // This file is sound and its marker at 100 would be found by a scan, so the failure below
    // shows that a given offset of -1 is taken as it is.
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
        // Four bytes are compared although the size is 3: the buffer must hold a terminating NUL
        // after the value, not counted in the size.
        EXPECT_EQ(std::string("a\0b\0", 4), std::string(raw, 4));
        std::free(raw);
        EXPECT_EQ("a", store.get("nul"));

        raw = store.getRaw(std::string("bin\0key", 7), size);
        ASSERT_NE(nullptr, raw);
        EXPECT_EQ("binary key", std::string(raw, static_cast<size_t>(size)));
        std::free(raw);
        EXPECT_EQ("", store.get("absent"));
        EXPECT_EQ("text", store.get("plain"));

        // Starts from a non-zero size so that the check for 0 proves that a failed look-up writes
        // it.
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

// Whole tables are read record by record through the module, in key order,
// values whole (a NUL inside too); the visitor may stop the reading.
TEST_F(SearchTokyoTest, ForEachVisitsEveryRecordWholeUntilTheVisitorStops)
{
    for (StoreContainer container : {StoreContainer::Tcb, StoreContainer::Zel, StoreContainer::Epub}) {
        SCOPED_TRACE(StoreWriter::extension(container));
        const std::string name = "many." + StoreWriter::extension(container);
        std::map<std::string, std::string> records;
        {
            StoreWriter writer(dir.file(name), container);
            // More than one batch of the module's reading.
            for (int i = 0; i < 1500; ++i) {
                // Counting from 100000 gives every number six digits, so the order of the keys as
                // text is also their numeric order.
                const std::string key = "key" + std::to_string(100000 + i);
                // The length 6 keeps the NUL, so record 7 holds "value", a NUL and "7". A value
                // cut at the NUL would lose its number and fail the comparison.
                records[key] = std::string("value\0", 6) + std::to_string(i);
                ASSERT_TRUE(writer.putRaw(key, records[key]));
            }
            ASSERT_TRUE(writer.finish()) << writer.error();
        }
        search_tokyo store(dir.file(name) + "#mode=r");
        std::vector<std::pair<std::string, std::string>> read;
        EXPECT_TRUE(store.forEach([&](const std::string& key, const std::string& value) {
            read.emplace_back(key, value);
            return true;
        }));
        // std::map iterates in key order, so this comparison checks the order of the visits as
        // well as their contents.
        const std::vector<std::pair<std::string, std::string>> expected(records.begin(), records.end());
        EXPECT_EQ(expected, read);

        std::size_t visited = 0;
        // The visitor returns false on its tenth call, which counts as a visit, hence 10 and not
        // 9. Stopping early makes forEach return false.
        EXPECT_FALSE(store.forEach([&](const std::string&, const std::string&) { return ++visited < 10; }));
        EXPECT_EQ(10u, visited);
        // The store still answers.
        int size = 0;
        char* value = store.getRaw("key100007", size);
        ASSERT_NE(nullptr, value);
        EXPECT_EQ(records["key100007"], std::string(value, static_cast<size_t>(size)));
        std::free(value);
    }
}

// A dictionary learns its keys while it is used (a filter for keys it
// lacks): before, while and after, every key it holds is found and no other,
// and mayHold never denies a key it holds.
TEST_F(SearchTokyoTest, DictionaryFindsEveryKeyItHoldsAndNoOther)
{
    const std::string path = dir.file("dictionary.zel");
    {
        StoreWriter writer(path, StoreContainer::Zel);
        // Stores the 1500 even numbers below 3000, leaving the 1500 odd ones as absent keys of the
        // same shape.
        for (int i = 0; i < 3000; i += 2)
            ASSERT_TRUE(writer.putRaw("word" + std::to_string(i), "entry " + std::to_string(i)));
        ASSERT_TRUE(writer.finish()) << writer.error();
    }
    search_tokyo store(path + "#mode=r");
    std::size_t wrong = 0;
    std::size_t denied = 0;
    for (int round = 0; round < 20; ++round) {
        // Reset in every round, so the count left after the loop is that of the last round alone.
        denied = 0;
        for (int i = 0; i < 3000; ++i) {
            const bool mayHold = store.mayHold("word" + std::to_string(i));
            // The increment comes last in the condition, so wrong grows on real mistakes alone.
            // All of them are counted, but messages stop after the first five, a limit shared with
            // the look-up check below.
            if (i % 2 == 0 && !mayHold && wrong++ < 5)
                ADD_FAILURE() << "word" << i << " denied";
            denied += mayHold ? 0 : 1;
            int size = 0;
            char* value = store.getRaw("word" + std::to_string(i), size);
            const std::string found = value ? std::string(value, static_cast<size_t>(size)) : "(none)";
            std::free(value);
            const std::string expected = i % 2 == 0 ? "entry " + std::to_string(i) : "(none)";
            if (found != expected && wrong++ < 5)
                ADD_FAILURE() << "word" << i << ": " << found;
        }
        // Pauses spread the rounds over time, giving the learning thread a chance to progress
        // between them.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(0u, wrong);
    // Once learnt, nearly every absent key is denied without a look-up. The
    // keys are learnt on a thread of its own, which a busy machine may keep
    // waiting for long.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Skipped when the last round already denied enough keys. Otherwise it polls the odd keys,
    // counting afresh on each pass, until 1400 are denied or the deadline passes.
    while (denied < 1400 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        denied = 0;
        for (int i = 1; i < 3000; i += 2)
            denied += store.mayHold("word" + std::to_string(i)) ? 0 : 1;
    }
    // Asks for 1400 of the 1500 absent keys and not all, because mayHold may answer true for a key
    // the store lacks.
    EXPECT_GE(denied, 1400u);
    EXPECT_TRUE(store.mayHold("word0"));
}
