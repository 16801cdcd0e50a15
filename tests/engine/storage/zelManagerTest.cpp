/*
 * Writes zel stores with StoreWriter, opens them with zelManager and checks what get() and
 * getRaw() return. makeStore() gives a store the same mix of good and damaged records, so the
 * tests that use it vary only the preset dictionary, the key and the path. A reader needs setKey()
 * before the enciphered records decode, while stored ones read without it. A value that cannot be
 * decoded comes back as an empty string from get() and as null with size 0 from getRaw().
 */
#include "zelManager.h"

#include "BuilderCrypto.h"
#include "RecordEncoder.h"
#include "StoreTestSupport.h"
#include "StoreWriter.h"

#include <cstdlib>

namespace {

// Exactly 32 characters, which the key tests rely on: substr(0, 31) is one short, and an appended
// "x" is the 33rd.
const std::string kKey = "a content key of thirty-two chrs";
const std::string kPreset = "<def><b>casa</b> f. Edificio para habitar. </def>";
// The literal is split after \xB1 because the "a" of "and" is a hex digit and would be read as
// part of the escape. The text begins like kPreset, so compression has something to refer back to
// in the dictionary.
const std::string kDefinition = "<def><b>casa</b> f. Edificio para habitar una familia. \xC3\xB1" "and\xC3\xBA</def>";

struct Record
{
    const char* key;
    std::string text;
    RecordEncoding encoding;
};

// Must stay below kDefinition, since objects in one file are initialised in the order of their
// definition. The "long" text has 70003 bytes, more than a 16-bit length can count, and its "end"
// shows whether the tail survives.
const Record kRecords[] = {
    {"stored", "abc", RecordEncoding::Stored},
    {"deflate2", kDefinition, RecordEncoding::Compressed},
    {"deflate3", kDefinition, RecordEncoding::Compressed3},
    {"base64", kDefinition, RecordEncoding::Base64},
    {"long", std::string(70000, 'x') + "end", RecordEncoding::Compressed},
};

class ZelManagerTest : public StoreTest
{
protected:
    std::string makeStore(const std::string& name, const std::string& preset, const std::string& key = kKey)
    {
        StoreWriter writer(dir.file(name), StoreContainer::Zel);
        writer.setContentKey(key);
        if (!preset.empty()) {
            writer.setPresetDictionary(preset);
        }
        for (const Record& record : kRecords) {
            writer.putRecord(record.key, record.text, record.encoding);
        }
        // The length is given because a plain literal would stop at the NUL: two marker characters
        // and five of content make 7.
        writer.putRaw("stored-nul", std::string("\\4ab\0cd", 7));
        writer.putRaw("marker1", "\\1abc");
        writer.putRaw("marker5", "\\5abc");
        writer.putRaw("marker-only", "\\");
        writer.putRaw("empty", "");
        writer.putRaw("short-cipher", "\\2" + std::string(15, 'x'));
        writer.putRaw("garbage-cipher", "\\2" + std::string(32, 'x'));
        writer.putRaw("not-base64", "no base64 at all!");
        // EXPECT rather than ASSERT, because a failing ASSERT returns no value and this function
        // must return a string.
        EXPECT_TRUE(writer.finish()) << writer.error();
        return dir.file(name);
    }
};

TEST_F(ZelManagerTest, EveryEncodingDecodesWithTheContentKey)
{
    for (const std::string& preset : {kPreset, std::string()}) {
        SCOPED_TRACE(preset.empty() ? "no preset dictionary" : "preset dictionary");
        zelManager store(makeStore(preset.empty() ? "plain.zel" : "preset.zel", preset));
        store.setKey(kKey);
        for (const Record& record : kRecords) {
            SCOPED_TRACE(record.key);
            EXPECT_EQ(record.text, store.get(record.key));

            // Starts at -1 so that the 0 expected for Base64 can only have been written by
            // getRaw().
            int size = -1;
            char* raw = store.getRaw(record.key, size);
            // get() decodes Base64 records, but getRaw() refuses them even with the right key.
            if (record.encoding == RecordEncoding::Base64) {
                EXPECT_EQ(nullptr, raw);
                EXPECT_EQ(0, size);
                continue;
            }
            ASSERT_NE(nullptr, raw);
            // Stops the test on a wrong size, because the next line reads text.size() bytes from
            // raw whatever size says.
            ASSERT_EQ(record.text.size(), static_cast<size_t>(size));
            EXPECT_EQ(record.text, std::string(raw, record.text.size()));
            // Only decoded records are expected to have a NUL after their last byte; for a stored
            // one, raw[size] is not read.
            if (record.encoding != RecordEncoding::Stored) {
                EXPECT_EQ('\0', raw[size]);
            }
            // The caller owns the buffer and releases it with free(), not delete.
            std::free(raw);
        }
    }
}

TEST_F(ZelManagerTest, StoredRecordIsCutAtNulOnlyByGet)
{
    zelManager store(makeStore("nul.zel", kPreset));
    EXPECT_EQ("ab", store.get("stored-nul"));
    int size = 0;
    char* raw = store.getRaw("stored-nul", size);
    ASSERT_NE(nullptr, raw);
    EXPECT_EQ(std::string("ab\0cd", 5), std::string(raw, static_cast<size_t>(size)));
    std::free(raw);
}

TEST_F(ZelManagerTest, UndecodableValuesHaveNoValue)
{
    zelManager store(makeStore("bad.zel", kPreset));
    store.setKey(kKey);
    for (const char* key : {"marker1", "marker5", "marker-only", "empty", "short-cipher", "garbage-cipher",
                            "not-base64", "absent"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ("", store.get(key));
        // A value no failure should leave behind, so the 0 below proves that size is reset on
        // failure too.
        int size = 9;
        EXPECT_EQ(nullptr, store.getRaw(key, size));
        EXPECT_EQ(0, size);
    }
}

TEST_F(ZelManagerTest, EncipheredRecordsNeedTheRightKey)
{
    zelManager store(makeStore("keyed.zel", kPreset));
    for (const std::string& key : {std::string(), std::string("another key"), kKey.substr(0, 31)}) {
        SCOPED_TRACE("key [" + key + "]");
        // The empty row stands for a reader whose setKey() was never called, not for an empty key.
        if (!key.empty()) {
            store.setKey(key);
        }
        for (const Record& record : kRecords) {
            if (record.encoding == RecordEncoding::Stored) {
                EXPECT_EQ(record.text, store.get(record.key));
                continue;
            }
            // A wrong key must give no text at all, not garbled text.
            EXPECT_EQ("", store.get(record.key)) << record.key;
            int size = 0;
            EXPECT_EQ(nullptr, store.getRaw(record.key, size));
        }
    }
    // The key's 33rd character and beyond do not count.
    store.setKey(kKey + "x");
    // The same store has just failed with other keys, so this also shows that a later setKey()
    // replaces the earlier one.
    EXPECT_EQ(kDefinition, store.get("deflate2"));
}

// An empty key and a blank are both padded to the same 32 blanks.
TEST_F(ZelManagerTest, EmptyKeyIsThirtyTwoBlanks)
{
    const std::string blanks(32, ' ');
    std::string expected;
    {
        zelManager store(makeStore("blank.zel", kPreset, blanks));
        store.setKey(" ");
        expected = store.get("deflate2");
        EXPECT_EQ(kDefinition, expected);
    }
    zelManager store(makeStore("empty.zel", kPreset, blanks));
    // Called explicitly, since the keyed test above skips the call for its empty row.
    store.setKey("");
    EXPECT_EQ(expected, store.get("deflate2"));
}

// Records compressed against a preset dictionary need the store's preset
// record to inflate.
TEST_F(ZelManagerTest, CompressedRecordNeedsThePresetRecord)
{
    StoreWriter writer(dir.file("nopreset.zel"), StoreContainer::Zel);
    // The record is encoded against kPreset, but the writer is never given that dictionary. The
    // key is right, so only the absent preset can make the read fail.
    writer.putRaw("record", RecordEncoder::encode(kDefinition, RecordEncoding::Compressed, kKey, kPreset));
    ASSERT_TRUE(writer.finish());

    zelManager store(dir.file("nopreset.zel"));
    store.setKey(kKey);
    EXPECT_EQ("", store.get("record"));
}

TEST_F(ZelManagerTest, OpensReadOnlyWhateverOptionsThePathCarries)
{
    const std::string path = makeStore("options.zel", kPreset);
    // Only the last option is replaced; a later "mode" wins over an earlier one.
    const std::pair<std::string, std::string> rows[] = {
        {path, path + "#mode=r"},
        {path + "#mode=w", path + "#mode=r"},
        {path + "#mode=wct#lcnum=4", path + "#mode=wct#mode=r"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        zelManager store(row.first);
        EXPECT_EQ(row.second, store.getPath());
        EXPECT_EQ(nullptr, store.clone());
        EXPECT_FALSE(store.isNull());
        // All rows open the one store written above, so its content must outlast paths that asked
        // for another mode.
        EXPECT_EQ("abc", store.get("stored"));
    }
}

}  // namespace
