// Stores are walked whole by the store checker (a program of its own) before
// the engine opens them; damaged ones are left out. Through search_tokyo and
// the real checker beside the test program.
#include "StoreVerdicts.h"
#include "search_tokyo.h"

#include "StorePages.h"
#include "StoreTestSupport.h"
#include "StoreWriter.h"
#include "TestingSettingsFile.h"
#include "ZeltoEpub.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define STORE_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STORE_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

const uint64_t kBase = StorePages::NodeIdBase;

std::string keyName(int i)
{
    char key[16];
    std::snprintf(key, sizeof key, "k%05d", i);
    return key;
}

class StoreVerdictsTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // What earlier tests of this process learnt, and their limits, do not
        // count here.
        StoreVerdicts::forgetAnswers();
        StoreVerdicts::setLimits(StoreChecker::Limits());
    }
    void TearDown() override
    {
        StoreVerdicts::forgetAnswers();
        StoreVerdicts::setLimits(StoreChecker::Limits());
        StoreTest::TearDown();
    }

    // A store whose root is a node over several leaves of four records:
    // key kNNNNN -> "value NNNNN" (plus `big`, a value of that many bytes,
    // under "zz").
    std::string makeTree(const std::string& name, int records = 40, std::size_t big = 0)
    {
        StoreContainer container = StoreContainer::Zel;
        EXPECT_TRUE(StoreWriter::containerFromName(name.substr(name.rfind('.') + 1), container));
        StoreWriter writer(dir.file(name), container);
        writer.setLeafRecords(4);
        for (int i = 0; i < records; ++i)
            writer.putRaw(keyName(i), "value " + std::to_string(i));
        if (big)
            writer.putRaw("zz", std::string(big, 'x'));
        EXPECT_TRUE(writer.finish()) << writer.error();
        return dir.file(name);
    }

    // Rewrites pages of a .tcb or .zel store.
    void damage(const std::string& path, const std::function<void(StorePages&)>& change)
    {
        StorePages pages(path);
        ASSERT_TRUE(pages.isOpen()) << pages.error();
        ASSERT_GT(pages.root(), kBase) << "the root must be a node";
        change(pages);
        ASSERT_TRUE(pages.close()) << pages.error();
    }

    // How often the log tells of a check of `path`.
    std::size_t checksOf(const std::string& path) const
    {
        const std::string text = logText();
        const std::string line = "checked store " + path + ":";
        std::size_t count = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        return count;
    }

    bool opens(const std::string& path)
    {
        search_tokyo store(path + "#mode=r");
        return !store.isNull();
    }
};

// A sound store with a tree of nodes is checked once and opens; every key
// is found and the walk sees them all.
TEST_F(StoreVerdictsTest, ASoundStoreIsCheckedAndOpens)
{
    const std::string path = makeTree("sound.zel");
    search_tokyo store(path + "#mode=r");
    ASSERT_FALSE(store.isNull());
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ("value " + std::to_string(i), store.get(keyName(i)));
    int visited = 0;
    EXPECT_TRUE(store.forEach([&](const std::string&, const std::string&) { return ++visited > 0; }));
    EXPECT_EQ(40, visited);
    EXPECT_EQ(1u, checksOf(path));
    EXPECT_NE(std::string::npos, logText().find("checked store " + path + ": sound"));
}

// Every damaged shape of the tree is left out with a line that says what is
// wrong, before Tokyo Cabinet reads a page of it: searches and the walk of
// its keys find nothing, and the process goes on. Several of them made Tokyo
// Cabinet write over this process's memory.
TEST_F(StoreVerdictsTest, ADamagedTreeIsLeftOutWithALogLine)
{
    struct Row
    {
        const char* name;
        const char* why;
        std::function<void(StorePages&)> change;
    };
    const Row rows[] = {
        {"root node whose only child is itself", "reached twice from the root (a cycle)",
         [](StorePages& p) { p.setPage(p.root(), StorePages::node(p.root())); }},
        {"a cycle below the root", "reached twice from the root (a cycle)",
         [](StorePages& p) {
             p.setPage(kBase + 100, StorePages::node(p.root()));
             p.setPage(p.root(), StorePages::node(p.firstLeaf(), {{kBase + 100, keyName(8)}}));
         }},
        {"a child node past the end", "node #3e8 is missing",
         [](StorePages& p) { p.setPage(p.root(), StorePages::node(kBase + 1000)); }},
        {"a child leaf past the end", "leaf 270f is missing",
         [](StorePages& p) { p.setPage(p.root(), StorePages::node(p.firstLeaf(), {{9999, keyName(8)}})); }},
        {"a child of id 0", "refers to page 0",
         [](StorePages& p) { p.setPage(p.root(), StorePages::node(0)); }},
        {"a path of 70 nodes", "more than 64 levels",
         [](StorePages& p) {
             for (uint64_t i = 0; i < 70; ++i)
                 p.setPage(kBase + 200 + i, StorePages::node(i == 69 ? p.firstLeaf() : kBase + 201 + i));
             p.setPage(p.root(), StorePages::node(kBase + 200));
         }},
        {"a node key of negative size", "does not parse",
         [](StorePages& p) {
             p.setPage(p.root(), StorePages::number(p.firstLeaf()) + StorePages::number(p.firstLeaf())
                                     + StorePages::number(0xFFFFFFFFu) + "abcdefghij");
         }},
        {"a leaf key of negative size", "does not parse",
         [](StorePages& p) { p.setPage(p.firstLeaf(), StorePages::leafWithSizes(0, 0, -1, 8, "abcdefghijklmnop")); }},
        {"a leaf value past the page", "does not parse",
         [](StorePages& p) { p.setPage(p.firstLeaf(), StorePages::leafWithSizes(0, 0, 2, 4000, "abcdefghij")); }},
        {"a node with a stray byte", "does not parse",
         [](StorePages& p) { p.setPage(p.root(), StorePages::node(p.firstLeaf()) + "\x01"); }},
        {"a leaf chain that comes back", "leaf chain comes back",
         [](StorePages& p) { p.setPage(p.firstLeaf(), StorePages::leaf(0, p.firstLeaf(), {{keyName(0), "v"}})); }},
    };
    int made = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = makeTree("damaged" + std::to_string(made++) + ".zel");
        damage(path, row.change);
        const std::size_t logStart = logText().size();

        search_tokyo store(path + "#mode=r");
        EXPECT_TRUE(store.isNull());
        EXPECT_EQ("", store.get(keyName(0)));
        EXPECT_FALSE(store.forEach([](const std::string&, const std::string&) { return true; }));
        const std::string log = logText().substr(logStart);
        EXPECT_NE(std::string::npos, log.find("damaged store left out: " + path + " (")) << log;
        EXPECT_NE(std::string::npos, log.find(row.why)) << log;
    }
    // The sound store beside them still answers.
    const std::string sound = makeTree("sound.zel");
    search_tokyo store(sound + "#mode=r");
    EXPECT_EQ("value 7", store.get(keyName(7)));
}

// The same in each container: a .tcb file, and the image of an .epub file.
TEST_F(StoreVerdictsTest, ARootThatIsItsOwnChildIsLeftOutInEveryContainer)
{
    const auto selfLoop = [](StorePages& p) { p.setPage(p.root(), StorePages::node(p.root())); };
    const std::string tcb = makeTree("loop.tcb");
    damage(tcb, selfLoop);
    EXPECT_FALSE(opens(tcb));

    // An .epub file is a prefix, the marker, then the image.
    const std::string image = makeTree("image.zel");
    damage(image, selfLoop);
    const std::string epub =
        dir.write("loop.epub", std::string(1000, 'p') + std::string(ZeltoEpub::kMarker, ZeltoEpub::kMarkerSize)
                                   + readFile(image));
    search_tokyo store(epub + "#mode=r");
    EXPECT_EQ(1000, store.getOffset());
    EXPECT_TRUE(store.isNull());
    const std::string log = logText();
    EXPECT_NE(std::string::npos, log.find("damaged store left out: " + tcb + " (")) << log;
    EXPECT_NE(std::string::npos, log.find("damaged store left out: " + epub + " (")) << log;
}

// The answer is kept per file: an unchanged file is not checked again, also
// by a later process (the answers kept in the folder's file), and a file
// that changed is.
TEST_F(StoreVerdictsTest, AnAnswerIsKeptUntilTheFileChanges)
{
    const std::string path = makeTree("kept.zel");
    StoreVerdicts::useFolder(dir.path());
    struct Row
    {
        const char* name;
        std::function<void()> before;
        bool checked;
        bool opened;
    };
    const Row rows[] = {
        {"the first open", [] {}, true, true},
        {"the same file again", [] {}, false, true},
        {"a later process",
         [this] {
             StoreVerdicts::forgetAnswers();
             StoreVerdicts::useFolder(dir.path());
         },
         false, true},
        {"the file written anew", [this] { makeTree("kept.zel", 48); }, true, true},
        {"its modification time changed",
         [&path] {
             const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
         },
         true, true},
        {"damaged", [&] { damage(path, [](StorePages& p) { p.setPage(p.root(), StorePages::node(p.root())); }); },
         true, false},
        {"damaged, in a later process",
         [this] {
             StoreVerdicts::forgetAnswers();
             StoreVerdicts::useFolder(dir.path());
         },
         false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.before();
        const std::size_t checks = checksOf(path);
        EXPECT_EQ(row.opened, opens(path));
        EXPECT_EQ(checks + (row.checked ? 1 : 0), checksOf(path));
        const std::string kept = readFile(dir.file(StoreVerdicts::FileName));
        EXPECT_NE(std::string::npos, kept.find(path)) << kept;
    }
}

// The limits are read from the developer settings under the cap the
// application reads that file under: a file the application takes (here
// padded with a comment to about 2 MB) gives its limits here too, and one
// past the cap is read by neither, with a line in the log.
TEST_F(StoreVerdictsTest, TheLimitsComeFromAnyDeveloperSettingsTheApplicationReads)
{
    const std::string element = "<StoreLimits msecs=\"1234\" memoryMB=\"96\"/>";
    const StoreChecker::Limits defaults;
    const struct
    {
        const char* name;
        std::size_t padding;
        int timeMsecs;
        int memoryMegabytes;
    } rows[] = {
        {"a few lines", 0, 1234, 96},
        {"about 2 MB", 2000000, 1234, 96},
        {"one byte past the cap", TestingSettingsFile::MaxBytes, defaults.timeMsecs, defaults.memoryMegabytes},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = "<TestingSettings>" + element;
        if (row.padding) {
            const std::string close = "--></TestingSettings>";
            text += "<!--" + std::string(row.padding - text.size() - 4 - close.size() + 1, ' ') + close;
        } else {
            text += "</TestingSettings>";
        }
        dir.write(TestingSettingsFile::Name, text);
        StoreVerdicts::forgetAnswers();
        StoreVerdicts::useFolder(dir.path());
        StoreVerdicts::reportSettings();
        EXPECT_EQ(row.timeMsecs, StoreVerdicts::limits().timeMsecs);
        EXPECT_EQ(row.memoryMegabytes, StoreVerdicts::limits().memoryMegabytes);
        const bool pastCap = text.size() > TestingSettingsFile::MaxBytes;
        EXPECT_EQ(pastCap, logText().find(std::string(TestingSettingsFile::Name) + " not read (larger than")
                               != std::string::npos)
            << text.size();
    }
}

// A check that runs past its time or memory is ended, and the store left
// out; under larger limits it is asked again.
TEST_F(StoreVerdictsTest, AStoreWhoseCheckRunsPastALimitIsLeftOutUntilTheLimitGrows)
{
    struct Row
    {
        const char* name;
        StoreChecker::Limits tight;
        int records;
        std::size_t big;
        const char* why;
    };
    std::vector<Row> rows = {
        {"time", {1, 256}, 4000, 0, "its check ran past 1 ms"},
    };
#ifndef STORE_TEST_ADDRESS_SANITIZER
    // The sanitizer's own reservations leave no room for a memory limit.
    rows.push_back({"memory", {20000, 4}, 40, 8 << 20, "its check needed more than 4 MB"});
#endif
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = makeTree(std::string(row.name) + ".zel", row.records, row.big);
        StoreVerdicts::setLimits(row.tight);
        const std::size_t logStart = logText().size();
        EXPECT_FALSE(opens(path));
        EXPECT_FALSE(opens(path));
        EXPECT_EQ(1u, checksOf(path));
        const std::string log = logText().substr(logStart);
        EXPECT_NE(std::string::npos, log.find("damaged store left out: " + path + " (" + row.why + ")")) << log;

        StoreVerdicts::setLimits(StoreChecker::Limits());
        EXPECT_TRUE(opens(path));
        EXPECT_EQ(2u, checksOf(path));
    }
}

// Anything but a regular file is left out without a check: opening a pipe
// would wait for a writer.
TEST_F(StoreVerdictsTest, APipeIsNoStore)
{
    const std::string path = dir.file("pipe.zel");
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    EXPECT_FALSE(opens(path));
    EXPECT_EQ(0u, checksOf(path));
    EXPECT_NE(std::string::npos, logText().find("damaged store left out: " + path + " (not a regular file)"));
}

// The cost of the verdicts grows with the number of stores: the kept answers
// are looked at once when the folder is given, and saved once per batch
// (once per store outside one), never read and looked at again for each
// store checked.
TEST_F(StoreVerdictsTest, VerdictsForManyStoresCostLinearStatsAndOneSavePerBatch)
{
    const int stores = 300;
    std::vector<std::string> paths;
    for (int i = 0; i < stores; ++i)
        paths.push_back(makeTree("many" + std::to_string(i) + ".zel", 4));
    StoreVerdicts::useFolder(dir.path());

    // The engine's set-up: one batch.
    StoreVerdicts::Costs before = StoreVerdicts::costs();
    StoreVerdicts::beginBatch();
    for (int i = 0; i < stores / 2; ++i)
        EXPECT_TRUE(opens(paths[i]));
    EXPECT_EQ(0u, StoreVerdicts::costs().saves - before.saves);
    StoreVerdicts::endBatch();
    StoreVerdicts::Costs after = StoreVerdicts::costs();
    EXPECT_EQ(1u, after.saves - before.saves);
    EXPECT_LE(after.stats - before.stats, 4u * stores / 2);

    // Opens one by one: a save each, still a few stats a store.
    before = after;
    for (int i = stores / 2; i < stores; ++i)
        EXPECT_TRUE(opens(paths[i]));
    after = StoreVerdicts::costs();
    EXPECT_EQ(static_cast<unsigned long>(stores / 2), after.saves - before.saves);
    EXPECT_LE(after.stats - before.stats, 4u * stores / 2);

    // A later process looks at each kept answer once and checks nothing.
    const std::string kept = readFile(dir.file(StoreVerdicts::FileName));
    for (const std::string& path : paths)
        EXPECT_NE(std::string::npos, kept.find(path + "\t"));
    StoreVerdicts::forgetAnswers();
    before = StoreVerdicts::costs();
    StoreVerdicts::useFolder(dir.path());
    for (const std::string& path : paths)
        EXPECT_TRUE(opens(path));
    after = StoreVerdicts::costs();
    EXPECT_LE(after.stats - before.stats, 2u * stores);
    EXPECT_EQ(0u, after.saves - before.saves);
    for (const std::string& path : paths)
        EXPECT_EQ(1u, checksOf(path));
}

// The kept answers that cannot be made, written or renamed into place are
// told in one line with the reason; the store still opens and an old file
// stays as it was.
TEST_F(StoreVerdictsTest, AnswersThatCannotBeKeptAreLogged)
{
    struct Row
    {
        const char* name;
        std::function<std::string()> folder;  // the folder given to the verdicts
        const char* says;
    };
    const Row rows[] = {
        {"a folder that is a file", [this] { return dir.write("not-a-folder", "x"); }, "(open: Not a directory)"},
        {"a folder in place of the file",
         [this] {
             const std::string folder = dir.file("blocked");
             mkdir(folder.c_str(), 0700);
             mkdir((folder + "/" + StoreVerdicts::FileName).c_str(), 0700);
             return folder;
         },
         "(rename: Is a directory)"},
    };
    int made = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> paths;
        for (int i = 0; i < 3; ++i)
            paths.push_back(makeTree("unkept" + std::to_string(made++) + ".zel"));
        const std::string folder = row.folder();
        StoreVerdicts::forgetAnswers();
        StoreVerdicts::useFolder(folder);
        const std::size_t logStart = logText().size();
        for (const std::string& path : paths)
            EXPECT_TRUE(opens(path));
        const std::string log = logText().substr(logStart);
        EXPECT_NE(std::string::npos, log.find("the store checks could not be kept in " + folder + "/"
                                              + StoreVerdicts::FileName + " " + row.says))
            << log;
        // Every save fails the same way: told once, not at each store.
        const auto times = [&log](const std::string& text) {
            std::size_t count = 0;
            for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
                ++count;
            return count;
        };
        EXPECT_EQ(1u, times("the store checks could not be kept in ")) << log;
        EXPECT_LE(times(" not read ("), 1u) << log;
    }
    // Nothing is left beside the blocked file.
    std::size_t left = 0;
    if (DIR* listing = opendir(dir.file("blocked").c_str())) {
        while (dirent* entry = readdir(listing))
            left += entry->d_name[0] != '.';
        closedir(listing);
    }
    EXPECT_EQ(1u, left);
}

}  // namespace
