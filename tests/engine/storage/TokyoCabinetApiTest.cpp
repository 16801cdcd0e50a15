#include "TokyoCabinetApi.h"

#include "ChildProcess.h"
#include "OpenDescriptors.h"
#include "StoreTestSupport.h"
#include "StoreWriter.h"
#include "YieldCount.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>

#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TokyoCabinetApiTest : public StoreTest
{
protected:
    // A .tcb store with the records k1..k3.
    std::string makeStore(const std::string& name)
    {
        StoreWriter writer(dir.file(name), StoreContainer::Tcb);
        for (const char* key : {"k1", "k2", "k3"}) {
            writer.putRaw(key, std::string("value of ") + key);
        }
        EXPECT_TRUE(writer.finish()) << writer.error();
        return dir.file(name);
    }

    // The value of `key` through `handle`, "(missing)" when absent.
    std::string valueOf(void* handle, const char* key)
    {
        char* found = api.tcadbget2(handle, key);
        const std::string value = found ? found : "(missing)";
        api.tokyo_free(found);
        return value;
    }

    // Replaces `path` by a store with k1 = value, written beside it and
    // renamed into place.
    void replaceByRename(const std::string& path, const std::string& value)
    {
        const std::string beside = path + ".new.tcb";
        StoreWriter writer(beside, StoreContainer::Tcb);
        writer.putRaw("k1", value);
        ASSERT_TRUE(writer.finish()) << writer.error();
        fs::rename(beside, path);
    }

    const TokyoCabinetApi& api = tokyoCabinetApi();
};

// Whether another process holds a lock on `path`, as a second process
// asking to write it would find.
bool lockedForOthers(const std::string& path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(path.c_str(), O_RDONLY);
        struct flock asked = {};
        asked.l_type = F_WRLCK;
        asked.l_whence = SEEK_SET;
        if (fd < 0 || fcntl(fd, F_GETLK, &asked) != 0) {
            _exit(2);
        }
        _exit(asked.l_type == F_UNLCK ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        ADD_FAILURE() << "no child to ask for the lock";
        return false;
    }
    EXPECT_NE(2, WEXITSTATUS(status)) << "the child could not ask for the lock";
    return WEXITSTATUS(status) == 1;
}

TEST_F(TokyoCabinetApiTest, EveryEntryPointIsBound)
{
    EXPECT_TRUE(api.tcadbopen_zel && api.tcadbopen_tcb && api.tcadbnew && api.tcadbdel && api.tcadbget2
                && api.tcadbget && api.tcadbput2 && api.tcadbput && api.tcadbiterinit && api.tcadbiternext
                && api.tokyo_free);
}

// The engine binds the module beside itself when it is loaded; anything
// missing ends the process before the program's own code runs.
TEST_F(TokyoCabinetApiTest, MissingModuleOrEntryPointEndsTheProcess)
{
    struct Row
    {
        const char* module;  // copied beside the program as the key-value module
        int exitCode;
        const char* out;
        const char* err;
    };
    const Row rows[] = {
        {"libzelto_tokyocabinet.so", 0, "bound\n", ""},
        {nullptr, 1, "", "Could not load TK DLL: libzelto_tokyocabinet.so\n"},
        {"libstore_module_without_free.so", 1, "", "Could not load function in TK DLL: tokyo_free\n"},
    };
    for (const Row& row : rows) {
        FixtureDir programFolder;
        const std::string program = programFolder.file("store_binding_probe");
        fs::copy_file(std::string(ZELTO_BIN_DIR) + "/store_binding_probe", program);
        if (row.module) {
            fs::copy_file(std::string(ZELTO_BIN_DIR) + "/" + row.module,
                          programFolder.file("libzelto_tokyocabinet.so"));
        }
        const ChildResult result = runChild(program, {});
        SCOPED_TRACE(row.module ? row.module : "no module");
        EXPECT_EQ(row.exitCode, result.exitCode);
        EXPECT_EQ(row.out, result.out);
        EXPECT_EQ(row.err, result.err);
    }
}

// The module reads the options after '#' as Tokyo Cabinet does: "mode=r"
// opens read-only and never creates; no mode means writer, creating.
TEST_F(TokyoCabinetApiTest, OpenOptionsDecideReadingWritingAndCreating)
{
    const std::string existing = makeStore("existing.tcb");
    struct Row
    {
        std::string name;
        bool opens;
        bool writable;
    };
    const Row rows[] = {
        {existing + "#mode=r", true, false},
        {existing + "#mode=r#lcnum=10", true, false},
        {existing + "#MODE=W", true, true},
        {existing, true, true},
        {dir.file("absent.tcb") + "#mode=r", false, false},
        {dir.file("created.tcb"), true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        void* handle = api.tcadbnew();
        EXPECT_EQ(row.opens, api.tcadbopen_tcb(handle, row.name.c_str(), 0));
        EXPECT_EQ(row.writable, api.tcadbput2(handle, "new", "record"));
        api.tcadbdel(handle);
    }
    EXPECT_FALSE(fs::exists(dir.file("absent.tcb")));
    EXPECT_TRUE(fs::exists(dir.file("created.tcb")));
}

// Tokyo Cabinet refuses a second open of one file in a process; the module
// shares the open database, so that stores over one file can be copied.
TEST_F(TokyoCabinetApiTest, OneFileOpensThroughSeveralHandles)
{
    const std::string path = makeStore("shared.zel") + "#mode=r";
    void* first = api.tcadbnew();
    void* second = api.tcadbnew();
    ASSERT_TRUE(api.tcadbopen_zel(first, path.c_str(), 0));
    ASSERT_TRUE(api.tcadbopen_zel(second, path.c_str(), 0));
    api.tcadbdel(first);

    char* value = api.tcadbget2(second, "k2");
    ASSERT_NE(nullptr, value);
    EXPECT_STREQ("value of k2", value);
    api.tokyo_free(value);
    api.tcadbdel(second);
}

// A database closes with its last handle: the next open reads the file as
// it is then.
TEST_F(TokyoCabinetApiTest, ReleasedReadingDatabaseFollowsItsFile)
{
    const std::string file = makeStore("kept.tcb");
    const std::string reading = file + "#mode=r#lcnum=10";
    auto read = [&](const char* key) {
        void* handle = api.tcadbnew();
        std::string value = "(not opened)";
        if (api.tcadbopen_tcb(handle, reading.c_str(), 0)) {
            char* found = api.tcadbget2(handle, key);
            value = found ? found : "(missing)";
            api.tokyo_free(found);
        }
        api.tcadbdel(handle);
        return value;
    };
    EXPECT_EQ("value of k1", read("k1"));
    EXPECT_EQ("value of k1", read("k1"));

    // Replaced by a new file.
    {
        StoreWriter writer(file, StoreContainer::Tcb);
        writer.putRaw("k1", "replaced");
        ASSERT_TRUE(writer.finish()) << writer.error();
    }
    EXPECT_EQ("replaced", read("k1"));
    EXPECT_EQ("(missing)", read("k2"));

    // Written in place through a writing handle.
    void* writing = api.tcadbnew();
    ASSERT_TRUE(api.tcadbopen_tcb(writing, file.c_str(), 0));
    EXPECT_TRUE(api.tcadbput2(writing, "k1", "rewritten"));
    api.tcadbdel(writing);
    EXPECT_EQ("rewritten", read("k1"));

    fs::remove(file);
    EXPECT_EQ("(not opened)", read("k1"));
}

// Values read before, and keys found missing before, answer as the first
// time, also beyond what the module keeps of them.
TEST_F(TokyoCabinetApiTest, RepeatedLookUpsAnswerAsTheFirst)
{
    StoreWriter writer(dir.file("many.tcb"), StoreContainer::Tcb);
    const int count = 30000;
    for (int i = 0; i < count; i += 2) {
        writer.putRaw("key" + std::to_string(i), "value " + std::to_string(i));
    }
    ASSERT_TRUE(writer.finish()) << writer.error();
    const std::string path = dir.file("many.tcb") + "#mode=r";
    void* handle = api.tcadbnew();
    ASSERT_TRUE(api.tcadbopen_tcb(handle, path.c_str(), 0));
    int wrong = 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < count; i += (pass == 1 ? 7 : 1)) {
            const std::string key = "key" + std::to_string(i);
            int size = -1;
            char* value = static_cast<char*>(api.tcadbget(handle, key.data(), static_cast<int>(key.size()), &size));
            const std::string expected = i % 2 ? "" : "value " + std::to_string(i);
            if (i % 2) {
                wrong += value != nullptr || size != 0;
            } else {
                wrong += !value || std::string(value, static_cast<size_t>(size)) != expected
                         || value[size] != '\0';
            }
            api.tokyo_free(value);
        }
    }
    EXPECT_EQ(0, wrong);
    api.tcadbdel(handle);
}

// Handles of several threads over one file share one database.
TEST_F(TokyoCabinetApiTest, HandlesOfSeveralThreadsShareOneDatabase)
{
    const std::string path = makeStore("threads.zel") + "#mode=r";
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            void* handle = api.tcadbnew();
            if (!api.tcadbopen_zel(handle, path.c_str(), 0)) {
                ++wrong;
            }
            for (int i = 0; i < 2000; ++i) {
                const std::string key = "k" + std::to_string(1 + i % 3);
                char* value = api.tcadbget2(handle, key.c_str());
                if (!value || std::string(value) != "value of " + key) {
                    ++wrong;
                }
                api.tokyo_free(value);
                if (i % 500 == 0 && !api.tcadbiterinit(handle)) {
                    ++wrong;
                }
            }
            api.tcadbdel(handle);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(0, wrong.load());
}

// A dictionary learns its keys on a thread while look-ups run without pause:
// they answer right throughout, and the learning still ends.
TEST_F(TokyoCabinetApiTest, KeysAreLearntWhileLookUpsRun)
{
    StoreWriter writer(dir.file("learnt.zel"), StoreContainer::Tcb);
    const int count = 60000;
    for (int i = 0; i < count; i += 2) {
        writer.putRaw("key" + std::to_string(i), "value " + std::to_string(i));
    }
    ASSERT_TRUE(writer.finish()) << writer.error();
    const std::string path = dir.file("learnt.zel") + "#mode=r";
    void* handle = api.tcadbnew();
    ASSERT_TRUE(api.tcadbopen_zel(handle, path.c_str(), 0));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (int i = t; !stop; i = (i + 7) % count) {
                const std::string key = "key" + std::to_string(i);
                int size = -1;
                char* value = static_cast<char*>(api.tcadbget(handle, key.data(), static_cast<int>(key.size()), &size));
                const bool right = i % 2 ? value == nullptr
                                         : value && std::string(value, static_cast<size_t>(size))
                                                        == "value " + std::to_string(i);
                wrong += !right;
                api.tokyo_free(value);
            }
        });
    }
    // Learnt: nearly every absent key is known absent.
    const auto knownAbsent = [&] {
        int absent = 0;
        for (int i = 1; i < 400; i += 2) {
            const std::string key = "key" + std::to_string(i);
            absent += !api.tokyo_may_hold(handle, key.data(), static_cast<int>(key.size()));
        }
        return absent;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (knownAbsent() < 190 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    stop = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_GE(knownAbsent(), 190);
    EXPECT_EQ(0, wrong.load());
    api.tcadbdel(handle);
}

// Debian's Tokyo Cabinet yields the processor at every 256th of its
// internal checks (thousands in one look-up); on a busy machine each yield
// costs a search a time slice. Opening, looking up present and absent keys,
// iterating and walking a dictionary and a table through the module yield
// nowhere, also while the dictionary's keys are learnt.
TEST_F(TokyoCabinetApiTest, ReadsNeverYieldTheProcessor)
{
    const int count = 20000;
    for (const char* name : {"words.zel", "table.tcb"}) {
        StoreWriter writer(dir.file(name), StoreContainer::Tcb);
        for (int i = 0; i < count; i += 2)
            writer.putRaw("key" + std::to_string(i), "value " + std::to_string(i));
        ASSERT_TRUE(writer.finish()) << writer.error();
    }
    int report[2];
    ASSERT_EQ(0, pipe(report));
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        long result = -1;
        if (yieldsCounted()) {
            long wrong = 0;
            for (const char* name : {"words.zel", "table.tcb"}) {
                void* handle = api.tcadbnew();
                const std::string path = dir.file(name) + "#mode=r";
                const bool zel = std::string(name).find(".zel") != std::string::npos;
                wrong += !(zel ? api.tcadbopen_zel(handle, path.c_str(), 0)
                               : api.tcadbopen_tcb(handle, path.c_str(), 0));
                for (int i = 0; i < count; i += 7) {
                    const std::string key = "key" + std::to_string(i);
                    int size = 0;
                    char* value = static_cast<char*>(api.tcadbget(handle, key.data(), static_cast<int>(key.size()), &size));
                    wrong += (value != nullptr) != (i % 2 == 0);
                    api.tokyo_free(value);
                }
                long keys = 0;
                if (api.tcadbiterinit(handle)) {
                    int size = 0;
                    while (void* key = api.tcadbiternext(handle, &size)) {
                        ++keys;
                        api.tokyo_free(key);
                    }
                }
                wrong += keys != count / 2;
                long visited = 0;
                api.tokyo_for_each(handle,
                                   [](const char*, int, const char*, int, void* seen) {
                                       ++*static_cast<long*>(seen);
                                       return true;
                                   },
                                   &visited);
                wrong += visited != count / 2;
                api.tcadbdel(handle);
            }
            result = wrong ? -2 : static_cast<long>(yieldsSeen);
        }
        const ssize_t written = write(report[1], &result, sizeof result);
        _exit(written == sizeof result ? 0 : 1);
    }
    close(report[1]);
    long yields = -1;
    const ssize_t got = read(report[0], &yields, sizeof yields);
    close(report[0]);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_EQ(static_cast<ssize_t>(sizeof yields), got) << "the child reported nothing";
    ASSERT_NE(-1, yields) << "the child could not count its yields";
    ASSERT_NE(-2, yields) << "the child read wrong answers";
    EXPECT_EQ(0, yields);
}

TEST_F(TokyoCabinetApiTest, IterationVisitsEveryKeyOnce)
{
    const std::string path = makeStore("iterate.tcb") + "#mode=r";
    void* handle = api.tcadbnew();
    ASSERT_TRUE(api.tcadbopen_tcb(handle, path.c_str(), 0));
    ASSERT_TRUE(api.tcadbiterinit(handle));
    std::set<std::string> keys;
    int size = 0;
    while (void* key = api.tcadbiternext(handle, &size)) {
        keys.insert(std::string(static_cast<char*>(key), static_cast<size_t>(size)));
        api.tokyo_free(key);
    }
    EXPECT_EQ((std::set<std::string>{"k1", "k2", "k3"}), keys);
    api.tcadbdel(handle);
}

TEST_F(TokyoCabinetApiTest, FailedOpenAnswersEveryLookUpWithNull)
{
    const std::string notADatabase = dir.write("text.zel", std::string(4096, 'x'));
    void* handle = api.tcadbnew();
    EXPECT_FALSE(api.tcadbopen_zel(handle, (notADatabase + "#mode=r").c_str(), 0));
    int size = 7;
    EXPECT_EQ(nullptr, api.tcadbget(handle, "k1", 2, &size));
    EXPECT_EQ(0, size);
    EXPECT_EQ(nullptr, api.tcadbget2(handle, "k1"));
    EXPECT_FALSE(api.tcadbiterinit(handle));
    api.tcadbdel(handle);
}

// A dictionary's file stays locked for writers elsewhere once its keys are
// learnt (through a descriptor of their own) and until its last handle goes.
TEST_F(TokyoCabinetApiTest, LearntDictionaryKeepsItsFileLocked)
{
    StoreWriter writer(dir.file("locked.zel"), StoreContainer::Tcb);
    for (int i = 0; i < 2000; i += 2) {
        writer.putRaw("key" + std::to_string(i), "value " + std::to_string(i));
    }
    ASSERT_TRUE(writer.finish()) << writer.error();
    const std::string file = dir.file("locked.zel");
    void* handle = api.tcadbnew();
    ASSERT_TRUE(api.tcadbopen_zel(handle, (file + "#mode=r").c_str(), 0));
    const auto knownAbsent = [&] {
        int absent = 0;
        for (int i = 1; i < 400; i += 2) {
            const std::string key = "key" + std::to_string(i);
            absent += !api.tokyo_may_hold(handle, key.data(), static_cast<int>(key.size()));
        }
        return absent;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (knownAbsent() < 190 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_GE(knownAbsent(), 190);
    EXPECT_TRUE(lockedForOthers(file));
    EXPECT_EQ("value 10", valueOf(handle, "key10"));
    api.tcadbdel(handle);
    EXPECT_FALSE(lockedForOthers(file));
}

// A table read whole (through a database of its own on the file) stays
// locked for writers elsewhere until its last handle goes, and reads whole
// again.
TEST_F(TokyoCabinetApiTest, TableReadWholeKeepsItsFileLocked)
{
    const std::string file = makeStore("whole.tcb");
    void* handle = api.tcadbnew();
    ASSERT_TRUE(api.tcadbopen_tcb(handle, (file + "#mode=r").c_str(), 0));
    for (int round = 0; round < 2; ++round) {
        std::set<std::string> keys;
        EXPECT_TRUE(api.tokyo_for_each(
            handle,
            [](const char* key, int keySize, const char*, int, void* context) {
                static_cast<std::set<std::string>*>(context)->insert(
                    std::string(key, static_cast<size_t>(keySize)));
                return true;
            },
            &keys));
        EXPECT_EQ((std::set<std::string>{"k1", "k2", "k3"}), keys);
        EXPECT_TRUE(lockedForOthers(file));
    }
    EXPECT_EQ("value of k2", valueOf(handle, "k2"));
    api.tcadbdel(handle);
    EXPECT_FALSE(lockedForOthers(file));
}

// No descriptor (and so no lock) outlives the last handle of a file. A
// dictionary keeps a second descriptor, the one its keys were learnt
// through, as long as its database: closing it sooner would drop the lock
// the process holds on the file.
TEST_F(TokyoCabinetApiTest, LastHandleClosesTheFile)
{
    const std::string zel = makeStore("closed.zel");
    const std::string tcb = makeStore("closed.tcb");
    void* first = api.tcadbnew();
    void* second = api.tcadbnew();
    void* model = api.tcadbnew();
    ASSERT_TRUE(api.tcadbopen_zel(first, (zel + "#mode=r").c_str(), 0));
    ASSERT_TRUE(api.tcadbopen_zel(second, (zel + "#mode=r").c_str(), 0));
    ASSERT_TRUE(api.tcadbopen_tcb(model, (tcb + "#mode=rb#lcnum=10").c_str(), 0));
    EXPECT_EQ("value of k1", valueOf(model, "k1"));
    EXPECT_EQ(3, descriptorsUnder(dir.path()));
    api.tcadbdel(first);
    EXPECT_EQ(3, descriptorsUnder(dir.path()));
    api.tcadbdel(second);
    api.tcadbdel(model);
    EXPECT_EQ(0, descriptorsUnder(dir.path()));
}

// A writer gets a database it can write to, or none: never the reading
// database of another handle.
TEST_F(TokyoCabinetApiTest, WriterNeverReceivesAReadingDatabase)
{
    const std::string file = makeStore("writer.tcb");
    void* reader = api.tcadbnew();
    ASSERT_TRUE(api.tcadbopen_tcb(reader, (file + "#mode=r").c_str(), 0));
    void* refused = api.tcadbnew();
    EXPECT_FALSE(api.tcadbopen_tcb(refused, file.c_str(), 0));
    EXPECT_FALSE(api.tcadbput2(refused, "k1", "written"));
    api.tcadbdel(refused);

    // A reader may share a writer's database.
    api.tcadbdel(reader);
    void* writer = api.tcadbnew();
    ASSERT_TRUE(api.tcadbopen_tcb(writer, file.c_str(), 0));
    EXPECT_TRUE(api.tcadbput2(writer, "k1", "written"));
    void* sharing = api.tcadbnew();
    ASSERT_TRUE(api.tcadbopen_tcb(sharing, (file + "#mode=r").c_str(), 0));
    EXPECT_EQ("written", valueOf(sharing, "k1"));
    api.tcadbdel(sharing);
    api.tcadbdel(writer);
}

// A file replaced by rename is a new file: the next open reads it, while a
// handle on the old one goes on reading the old one.
TEST_F(TokyoCabinetApiTest, FileReplacedByRenameIsReadAnew)
{
    const std::string file = makeStore("renamed.tcb");
    const std::string reading = file + "#mode=r";
    void* old = api.tcadbnew();
    ASSERT_TRUE(api.tcadbopen_tcb(old, reading.c_str(), 0));
    EXPECT_EQ("value of k1", valueOf(old, "k1"));
    replaceByRename(file, "replaced");

    void* fresh = api.tcadbnew();
    ASSERT_TRUE(api.tcadbopen_tcb(fresh, reading.c_str(), 0));
    EXPECT_EQ("replaced", valueOf(fresh, "k1"));
    EXPECT_EQ("(missing)", valueOf(fresh, "k2"));
    EXPECT_EQ("value of k2", valueOf(old, "k2"));
    api.tcadbdel(old);
    api.tcadbdel(fresh);
    EXPECT_EQ(0, descriptorsUnder(dir.path()));
}

// One changed byte in a record (its count of duplicate values) makes Tokyo
// Cabinet read the records after it out of step; here that reads a negative
// size, it asks for impossible memory and would end the process. The module
// gives that database up instead: it answers nothing more.
TEST_F(TokyoCabinetApiTest, DamagedRecordNeverEndsTheProcess)
{
    const std::string file = dir.file("damaged.zel");
    // Read out of step, the end of the second record holds a record header:
    // key size 1, a value size of five bytes that decode to a negative
    // number, no duplicates.
    {
        StoreWriter writer(file, StoreContainer::Zel);
        writer.putRaw("\x01" "a", "x");
        writer.putRaw(std::string("\x01" "b\x01\xff", 4), std::string("\xff\xff\xff\x0f\x00z", 6));
        for (int i = 0; i < 50; ++i)
            writer.putRaw("key" + std::to_string(1000 + i), "value " + std::to_string(i));
        ASSERT_TRUE(writer.finish()) << writer.error();
    }
    std::string bytes = readFile(file);
    // The first record: key size 2, value size 1, no duplicates, "\x01a", "x".
    const std::size_t at = bytes.find(std::string("\x02\x01\x00\x01" "ax", 6));
    ASSERT_NE(std::string::npos, at);
    bytes[at + 2] = '\x01';
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    void* handle = api.tcadbnew();
    if (api.tcadbopen_zel(handle, (file + "#mode=r").c_str(), 0)) {
        EXPECT_EQ("(missing)", valueOf(handle, "key1000"));
        EXPECT_EQ("(missing)", valueOf(handle, "key1001"));
        EXPECT_FALSE(api.tcadbiterinit(handle));
    }
    api.tcadbdel(handle);
    EXPECT_EQ(0, descriptorsUnder(dir.path()));
}

// A changed byte in the header (the low byte of the bucket count) makes
// Tokyo Cabinet read outside its memory (SIGSEGV): the module takes the
// fault as a damaged file, gives that database up and answers nothing; the
// process goes on, and other databases still answer.
TEST_F(TokyoCabinetApiTest, FaultingReadNeverEndsTheProcess)
{
    const std::string sound = makeStore("sound.tcb");
    const std::string file = makeStore("header.tcb");
    std::string bytes = readFile(file);
    ASSERT_GT(bytes.size(), 64u);
    bytes[40] = static_cast<char>(static_cast<unsigned char>(bytes[40]) | 0x80);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    void* handle = api.tcadbnew();
    if (api.tcadbopen_tcb(handle, (file + "#mode=r").c_str(), 0)) {
        for (const char* key : {"k1", "k2", "k3", "absent"})
            valueOf(handle, key);
        if (api.tcadbiterinit(handle)) {
            int size = 0;
            while (void* key = api.tcadbiternext(handle, &size))
                api.tokyo_free(key);
        }
        if (api.tokyo_is_broken && api.tokyo_is_broken(handle)) {
            EXPECT_EQ("(missing)", valueOf(handle, "k1"));
        }
    }
    api.tcadbdel(handle);

    void* other = api.tcadbnew();
    ASSERT_TRUE(api.tcadbopen_tcb(other, (sound + "#mode=r").c_str(), 0));
    EXPECT_EQ("value of k2", valueOf(other, "k2"));
    api.tcadbdel(other);
}

// Writes `value` into `width` bytes of `bytes` at `at`, big-endian as
// Debian's Tokyo Cabinet writes its numbers.
void putField(std::string& bytes, std::size_t at, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + width - 1 - i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint64_t fieldAt(const std::string& bytes, std::size_t at)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A store whose head (the first 256 bytes, which Tokyo Cabinet trusts when
// it opens the file) does not hold together is refused before Tokyo Cabinet
// reads it: a bucket count of zero made it divide by zero (SIGFPE), and
// other fields made it shift or map past the file. Other stores still answer.
TEST_F(TokyoCabinetApiTest, DamagedHeadsAreRefusedAndOtherStoresStillAnswer)
{
    const std::string sound = makeStore("sound.tcb");
    const std::string good = readFile(makeStore("good.tcb"));
    ASSERT_GT(good.size(), 512u);
    const uint64_t size = good.size();
    const uint64_t recorded = fieldAt(good, 56);
    const uint64_t firstRecord = fieldAt(good, 64);
    ASSERT_EQ(size, recorded);
    ASSERT_LT(firstRecord, recorded);
    const struct {
        const char* name;
        std::size_t at;
        int width;
        uint64_t value;
    } rows[] = {
        { "bucket count zero", 40, 8, 0 },
        { "bucket count past the file", 40, 8, size },
        { "bucket array size wrapping round", 40, 8, uint64_t(1) << 62 },
        { "alignment power past its bound", 34, 1, 200 },
        { "free block pool power past its bound", 35, 1, 99 },
        { "unknown option", 36, 1, 0x80 },
        { "file size past the file", 56, 8, size + 4096 },
        { "file size inside the head", 56, 8, 100 },
        { "first record inside the buckets", 64, 8, 256 },
        { "first record past the file size", 64, 8, size + 1 },
        { "record count past the file", 48, 8, uint64_t(1) << 40 },
        { "a hash database", 32, 1, 0 },
        { "another magic", 0, 1, 'X' },
        { "cut inside its head", 0, 0, 100 },
    };
    void* other = api.tcadbnew();
    ASSERT_TRUE(api.tcadbopen_tcb(other, (sound + "#mode=r").c_str(), 0));
    int number = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string bytes = good;
        if (row.width == 0)
            bytes.resize(row.value);
        else
            putField(bytes, row.at, row.value, row.width);
        // Each store both as a .tcb and as a dictionary (.zel).
        for (const char* ending : { ".tcb", ".zel" }) {
            const std::string file = dir.file("damaged" + std::to_string(++number) + ending);
            std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
            const std::string name = file + "#mode=r";
            void* handle = api.tcadbnew();
            const bool opened = ending == std::string(".tcb") ? api.tcadbopen_tcb(handle, name.c_str(), 0)
                                                              : api.tcadbopen_zel(handle, name.c_str(), 0);
            EXPECT_FALSE(opened) << ending;
            EXPECT_EQ("(missing)", valueOf(handle, "k1"));
            api.tcadbdel(handle);
            EXPECT_EQ("value of k2", valueOf(other, "k2"));
        }
    }
    api.tcadbdel(other);
    EXPECT_EQ(0, descriptorsUnder(dir.path()));

    // The store as it was opens still.
    void* handle = api.tcadbnew();
    const std::string copy = dir.file("copy.tcb");
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << good;
    ASSERT_TRUE(api.tcadbopen_tcb(handle, (copy + "#mode=r").c_str(), 0));
    EXPECT_EQ("value of k3", valueOf(handle, "k3"));
    api.tcadbdel(handle);
}

}  // namespace
