#include "LeafDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A B+ tree file made at test time, closed once written and opened again
// for reading.
class TreeFile
{
public:
    TreeFile()
    {
        char pattern[] = "/tmp/zelto-leaves-XXXXXX";
        const int descriptor = mkstemp(pattern);
        if (descriptor >= 0)
            close(descriptor);
        path = pattern;
    }
    ~TreeFile()
    {
        if (reader) {
            tcbdbclose(reader);
            tcbdbdel(reader);
        }
        std::remove(path.c_str());
    }

    // Writes through `fill` (small leaves and nodes, so that a few thousand
    // keys make many of both), then opens the file for reading.
    TCBDB* make(const std::function<void(TCBDB*)>& fill, uint8_t options = 0,
                TCCMP order = nullptr)
    {
        TCBDB* writer = tcbdbnew();
        tcbdbtune(writer, 8, 8, 31, -1, -1, options);
        if (order)
            tcbdbsetcmpfunc(writer, order, nullptr);
        EXPECT_TRUE(tcbdbopen(writer, path.c_str(), BDBOWRITER | BDBOCREAT | BDBOTRUNC));
        fill(writer);
        EXPECT_TRUE(tcbdbclose(writer));
        tcbdbdel(writer);
        reader = tcbdbnew();
        if (order)
            tcbdbsetcmpfunc(reader, order, nullptr);
        EXPECT_TRUE(tcbdbopen(reader, path.c_str(), BDBOREADER));
        return reader;
    }

    std::string path;
    TCBDB* reader = nullptr;
};

std::string answerOf(TCBDB* database, const std::string& key)
{
    int size = 0;
    char* value = static_cast<char*>(tcbdbget(database, key.data(), static_cast<int>(key.size()), &size));
    const std::string text = value ? "=" + std::string(value, static_cast<std::size_t>(size)) : "absent";
    std::free(value);
    return text;
}

std::string answerOf(const LeafDirectory& directory, const std::string& key)
{
    int size = -1;
    bool failed = false;
    char* value = static_cast<char*>(directory.get(key.data(), static_cast<int>(key.size()), &size, failed));
    if (failed)
        return "failed";
    std::string text = "absent";
    if (value) {
        // Tokyo Cabinet's form: a NUL after the last byte.
        EXPECT_EQ('\0', value[size]);
        text = "=" + std::string(value, static_cast<std::size_t>(size));
    }
    std::free(value);
    return text;
}

std::string valueFor(int i)
{
    // Some values larger than a leaf read on the stack, one larger than a
    // read of the walk.
    if (i == 777)
        return std::string(1500000, 'v');
    return std::string(i % 97 == 0 ? 20000 : static_cast<std::size_t>(i % 13), char('a' + i % 26)) +
           std::to_string(i);
}

void putKeys(TCBDB* database, const std::vector<std::string>& keys)
{
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string value = valueFor(static_cast<int>(i));
        ASSERT_TRUE(tcbdbput(database, keys[i].data(), static_cast<int>(keys[i].size()), value.data(),
                             static_cast<int>(value.size())));
    }
}

std::vector<std::string> manyKeys()
{
    std::vector<std::string> keys;
    for (int i = 0; i < 3000; ++i)
        keys.push_back("key" + std::to_string(i * 7 % 3001));
    // Bytes above 0x7f and NULs: the order is of unsigned bytes, then length.
    for (const char* odd : {"\xff", "\xff\xff", "\x01", "a", "\x80z", "\x7f"})
        keys.push_back(odd);
    keys.push_back(std::string("a\0b", 3));
    keys.push_back(std::string("\0", 1));
    return keys;
}

// Every key and a few near it (a byte more, a byte less, after the last)
// answer as Tokyo Cabinet answers them.
void expectSameAnswers(TCBDB* database, const LeafDirectory& directory, const std::vector<std::string>& keys)
{
    std::vector<std::string> probes = {"", "zzzz", std::string(1, '\0'), "key", "kez"};
    for (const std::string& key : keys) {
        probes.push_back(key);
        probes.push_back(key + '\x01');
        probes.push_back(key + "zz");
        if (!key.empty())
            probes.push_back(key.substr(0, key.size() - 1));
    }
    int differing = 0;
    for (const std::string& probe : probes) {
        const std::string expected = answerOf(database, probe);
        const std::string answered = answerOf(directory, probe);
        if (expected != answered && ++differing < 5)
            ADD_FAILURE() << "key [" << probe << "]: " << expected.substr(0, 40) << " against "
                          << answered.substr(0, 40);
    }
    EXPECT_EQ(0, differing);
}

struct Visits
{
    std::map<std::string, int> keys;
};

std::unique_ptr<LeafDirectory> readAll(TCBDB* database, Visits& visits)
{
    static const std::atomic<bool> going{false};
    return LeafDirectory::read(
        LeafDirectory::layoutOf(database),
        [](const char* key, int size, void* context) {
            ++static_cast<Visits*>(context)->keys[std::string(key, static_cast<std::size_t>(size))];
        },
        &visits, going);
}

// Files the directory reads: it visits every key once and answers every key
// as Tokyo Cabinet does, over many leaves and nodes, values larger than a
// leaf read at once, keys of any bytes, a key's duplicates (the first value),
// records taken out (free blocks in the file) and an empty file.
TEST(LeafDirectory, AnswersEveryKeyAsTokyoCabinetDoes)
{
    struct Row
    {
        const char* name;
        std::function<void(TCBDB*, std::vector<std::string>&)> fill;
    };
    const std::vector<Row> rows = {
        {"many keys", [](TCBDB* db, std::vector<std::string>& keys) {
             keys = manyKeys();
             putKeys(db, keys);
         }},
        {"duplicates",
         [](TCBDB* db, std::vector<std::string>& keys) {
             keys = {"one", "two", "three"};
             putKeys(db, keys);
             for (int i = 0; i < 20; ++i)
                 tcbdbputdup2(db, "two", ("again " + std::to_string(i)).c_str());
         }},
        {"taken out",
         [](TCBDB* db, std::vector<std::string>& keys) {
             keys = manyKeys();
             putKeys(db, keys);
             std::vector<std::string> kept;
             for (std::size_t i = 0; i < keys.size(); ++i) {
                 if (i % 3 == 0 || (i > 1000 && i < 1400))
                     tcbdbout(db, keys[i].data(), static_cast<int>(keys[i].size()));
                 else
                     kept.push_back(keys[i]);
             }
             // Some grow: their leaves move in the file.
             for (std::size_t i = 1; i < kept.size(); i += 5) {
                 const std::string longer(3000, 'g');
                 tcbdbput(db, kept[i].data(), static_cast<int>(kept[i].size()), longer.data(),
                          static_cast<int>(longer.size()));
             }
             keys = kept;
         }},
        {"empty", [](TCBDB*, std::vector<std::string>& keys) { keys.clear(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TreeFile file;
        std::vector<std::string> keys;
        TCBDB* database = file.make([&](TCBDB* db) { row.fill(db, keys); });
        Visits visits;
        const std::unique_ptr<LeafDirectory> directory = readAll(database, visits);
        ASSERT_TRUE(directory);
        std::map<std::string, int> expected;
        for (const std::string& key : keys)
            expected[key] = 1;
        EXPECT_EQ(expected, visits.keys);
        expectSameAnswers(database, *directory, keys);
    }
}

// Files it cannot read as they are (compressed pages, another key order)
// give no directory, and neither does a walk told to stop.
TEST(LeafDirectory, GivesNoDirectoryForWhatItCannotRead)
{
    struct Row
    {
        const char* name;
        uint8_t options;
        TCCMP order;
        bool stopped;
    };
    const std::vector<Row> rows = {
        {"compressed pages", BDBTDEFLATE, nullptr, false},
        {"numeric key order", 0, tccmpint32, false},
        {"stopped", 0, nullptr, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TreeFile file;
        TCBDB* database = file.make([](TCBDB* db) { putKeys(db, manyKeys()); }, row.options, row.order);
        const std::atomic<bool> stop{row.stopped};
        int visited = 0;
        EXPECT_FALSE(LeafDirectory::read(
            LeafDirectory::layoutOf(database), [](const char*, int, void* count) { ++*static_cast<int*>(count); },
            &visited, stop));
    }
}

// A file whose records were damaged after it was opened gives no directory
// (its counts no longer add up, or a record does not read), rather than a
// directory missing keys.
TEST(LeafDirectory, DamagedRecordsGiveNoDirectory)
{
    const std::vector<std::pair<const char*, double>> rows = {
        {"near the start", 0.05},
        {"in the middle", 0.5},
        {"near the end", 0.95},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        TreeFile file;
        // Small values: the damage falls on rows' sizes, not inside a value.
        TCBDB* database = file.make([](TCBDB* db) {
            for (int i = 0; i < 3000; ++i)
                tcbdbput2(db, ("key" + std::to_string(i)).c_str(), ("value " + std::to_string(i)).c_str());
        });
        const LeafDirectory::Layout layout = LeafDirectory::layoutOf(database);
        ASSERT_TRUE(layout.usable);
        // A run of bytes over the records, past the header.
        const std::uint64_t at = layout.firstRecord
            + static_cast<std::uint64_t>(static_cast<double>(layout.fileSize - layout.firstRecord) * row.second);
        FILE* damage = std::fopen(file.path.c_str(), "r+b");
        ASSERT_TRUE(damage);
        std::fseek(damage, static_cast<long>(at), SEEK_SET);
        const std::string noise(600, '\x99');
        std::fwrite(noise.data(), 1, noise.size(), damage);
        std::fclose(damage);
        const std::atomic<bool> going{false};
        int visited = 0;
        EXPECT_FALSE(LeafDirectory::read(
            layout, [](const char*, int, void* count) { ++*static_cast<int*>(count); }, &visited, going));
    }
}

}  // namespace
