/*
 * Answers look-ups of one language's two tables, going from the fastest source to the slowest:
 * rows in memory, remembered values, then the table file. open() decides which apply: it maps the
 * packed rows, or starts a thread that builds the same rows on the heap. Either way `held` owns
 * the rows and `inMemory` publishes them, so a null `inMemory` sends look-ups to the file.
 * Look-ups count themselves in `tableUsers` while they use the rows, which lets dropTransitions()
 * free them under running searches.
 */
#include "ReadOnlyTokyoPersistence.h"

#include "Ciphers.h"
#include "CompactTransitions.h"
#include "DecimalText.h"
#include "MappedPackedRows.h"
#include "search_tokyo.h"

#include "HeapTrim.h"
#include "ZeltoThreads.h"


#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

const char kReadOnlyOptions[] = "#mode=rb#lcnum=10";

}  // namespace

ReadOnlyTokyoPersistence::ReadOnlyTokyoPersistence() = default;

ReadOnlyTokyoPersistence::~ReadOnlyTokyoPersistence()
{
    stopReading();
}

// The row visitor tests the flag at each row, so the join ends soon after it is set. It is lowered
// again because open() may start another reader on this object.
void ReadOnlyTokyoPersistence::stopReading()
{
    stopping = true;
    if (reader.joinable())
        reader.join();
    stopping = false;
}

void ReadOnlyTokyoPersistence::waitForTransitions()
{
    if (reader.joinable())
        reader.join();
}

const CompactTransitions::Rows* ReadOnlyTokyoPersistence::enterTable()
{
    // Counted before the table is read, both in one order with
    // dropTransitions(): a table seen here is not given back meanwhile.
    tableUsers.fetch_add(1);
    const CompactTransitions::Rows* table = inMemory.load();
    if (!table)
        tableUsers.fetch_sub(1);
    return table;
}

void ReadOnlyTokyoPersistence::leaveTable()
{
    tableUsers.fetch_sub(1);
}

// The order matters: with the pointer cleared first, new look-ups turn to the file, so the count
// can only drain, and at zero nobody still reads what `held` frees. A caller that is itself
// between enterTable() and leaveTable() would wait here forever.
void ReadOnlyTokyoPersistence::dropTransitions()
{
    waitForTransitions();
    if (!inMemory.load())
        return;
    inMemory.store(nullptr);
    while (tableUsers.load() != 0)
        std::this_thread::yield();
    // Mapped rows go back with their mapping; only a table read into the
    // heap leaves memory to give back (trimming takes the heap's locks, which
    // searches then wait for).
    const bool onHeap = !held->inKeyOrder();
    held.reset();
    if (onHeap)
        trimHeap();
}

// The table returned is not counted in `tableUsers`, so the caller must be done with it before
// dropTransitions() is called.
const CompactTransitions::Rows* ReadOnlyTokyoPersistence::transitionsWhenRead(const std::atomic<bool>& abandon)
{
    if (!compact)
        return nullptr;
    std::unique_lock<std::mutex> lock(readingAccess);
    // Setting `abandon` notifies nobody, hence the short timed waits: it is noticed within about 5
    // ms.
    while (reading && !abandon.load())
        readingDone.wait_for(lock, std::chrono::milliseconds(5));
    return inMemory.load(std::memory_order_acquire);
}

void ReadOnlyTokyoPersistence::warmTransitions(const std::atomic<bool>& stop)
{
    if (const CompactTransitions::Rows* table = compact ? enterTable() : nullptr) {
        // Counted as a use, so the rows cannot be freed halfway; a dropTransitions() meanwhile
        // waits for the warming to end.
        table->warm(stop);
        leaveTable();
    }
}

void ReadOnlyTokyoPersistence::readTransitions(const std::string& file)
{
    // Whatever the outcome, those waiting for the table go on.
    struct Done
    {
        ReadOnlyTokyoPersistence& self;
        ~Done()
        {
            {
                // Cleared under the mutex the waiter tests it with, so the change cannot slip in
                // between its test and its wait.
                const std::lock_guard<std::mutex> lock(self.readingAccess);
                self.reading = false;
            }
            self.readingDone.notify_all();
        }
    } done{*this};
    lowerThisThreadPriority();
    std::unique_ptr<CompactTransitions::Table> table(new CompactTransitions::Table());
    search_tokyo store(file + kReadOnlyOptions);
    // The packed rows of older models come with one read; the module visits
    // rows one at a time, yielding the processor after each. A damaged
    // packed value is passed by: the rows themselves answer.
    int packedSize = 0;
    char* packed = store.getRaw(CompactTransitions::packedRowsKey(), packedSize);
    const bool unpacked = packed && table->addPacked(packed, static_cast<std::size_t>(packedSize));
    std::free(packed);
    if (!unpacked) {
        // Starts from an empty table, so that nothing of a rejected packed value mixes with the
        // rows.
        table.reset(new CompactTransitions::Table());
        const bool whole = store.forEachRaw([&](const char* key, std::size_t keySize, const char* value,
                                                std::size_t valueSize) {
            table->add(key, keySize, value, valueSize);
            return !stopping.load(std::memory_order_relaxed);
        });
        // A partly read table is never published: its absent rows would pass for missing ones and
        // give defaults where the file has values.
        if (!whole)
            return;
    }
    if (stopping)
        return;
    table->finish();
    held = std::move(table);
    // Published last: the release order lets a thread that sees the pointer also see the finished
    // rows behind it.
    inMemory.store(held.get(), std::memory_order_release);
    // The table answers from now on.
    transitionMemo.clear();
    // What the reading freed goes back to the system rather than stay with
    // this thread's heap.
    trimHeap();
}

// Defaults are remembered like found values, so an absent key costs one file access too. This
// holds because the default depends on the key alone.
double ReadOnlyTokyoPersistence::lookUp(ISearch* table, LookUpMemo& memo, const std::string& key, double missing)
{
    if (!table)
        return missing;
    double known = 0.0;
    if (memo.find(key, known))
        return known;
    const std::string value = table->get(key);
    const double result = value.empty() ? missing : DecimalText::parse(value);
    memo.add(key, result);
    return result;
}

// For example "models/" with "en" and "init" gives "models/tcb/", the hash of "en.init", then
// ".tcb".
std::string ReadOnlyTokyoPersistence::tablePath(const std::string& folder, const std::string& language,
                                                const std::string& table)
{
    // Callers hand the folder with a trailing '/' or, in Windows form, '\'.
    std::string base = folder;
    while (!base.empty() && (base.back() == '/' || base.back() == '\\'))
        base.pop_back();
    const std::string name = language + "." + table;
    return base + "/tcb/" + md5Hex(name.data(), name.size()) + ".tcb";
}

// Can be called again for another language. The reader is stopped before `held` is reset because
// it assigns `held` itself, and the memos are cleared because their keys do not name the language.
// Unlike dropTransitions() this does not wait for `tableUsers`, so no look-up may be running.
void ReadOnlyTokyoPersistence::open(const std::string& folder, const std::string& language)
{
    delete initTable;
    initTable = nullptr;
    delete transitionTable;
    transitionTable = nullptr;
    stopReading();
    inMemory.store(nullptr);
    held.reset();
    initTable = new search_tokyo(tablePath(folder, language, "init") + kReadOnlyOptions);
    const std::string transitions = tablePath(folder, language, "transition");
    transitionTable = new search_tokyo(transitions + kReadOnlyOptions);
    initMemo.clear();
    transitionMemo.clear();

    int size = 0;
    char* format = transitionTable->getRaw(CompactTransitions::markerKey(), size);
    compact = format && std::string(format, static_cast<size_t>(size)) == CompactTransitions::kFormat;
    std::free(format);
    if (!compact)
        return;
    // A packed rows file tied to the table answers at once.
    int tieSize = 0;
    char* tie = transitionTable->getRaw(CompactTransitions::packedFileKey(), tieSize);
    if (tie) {
        held = MappedPackedRows::open(CompactTransitions::packedRowsPath(transitions),
                                      std::string(tie, static_cast<std::size_t>(tieSize)));
        std::free(tie);
        if (held) {
            inMemory.store(held.get(), std::memory_order_release);
            return;
        }
    }
    {
        const std::lock_guard<std::mutex> lock(readingAccess);
        // Raised before the thread exists: raised later, it could overwrite the reader's own
        // clearing and leave waiters waiting.
        reading = true;
    }
    try {
        reader = std::thread([this, transitions] { readTransitions(transitions); });
    } catch (...) {
        // No thread: the file answers.
        const std::lock_guard<std::mutex> lock(readingAccess);
        reading = false;
    }
}

double ReadOnlyTokyoPersistence::transition(const std::string& trigram, const std::string& next)
{
    if (const CompactTransitions::Rows* table = compact ? enterTable() : nullptr) {
        const double value = table->transition(trigram, next, kMissingTransition);
        leaveTable();
        return value;
    }
    // In a table that is not compact the key is simply both parts joined: "abc" and "d" are found
    // under "abcd".
    if (!compact)
        return lookUp(transitionTable, transitionMemo, trigram + next, kMissingTransition);
    const std::string key = trigram + next;
    double known = 0.0;
    if (transitionMemo.find(key, known))
        return known;
    const double result = transitionFromTable(trigram, next);
    // Remembered only while the file answers; with the rows in memory the memo is not consulted.
    if (!inMemory.load(std::memory_order_acquire))
        transitionMemo.add(key, result);
    return result;
}

void ReadOnlyTokyoPersistence::transitions(const std::vector<std::string>& trigrams, std::vector<double>& values)
{
    if (const CompactTransitions::Rows* table = compact ? enterTable() : nullptr) {
        // One count covers the whole batch, so all its values come from the same rows.
        table->transitions(trigrams, kMissingTransition, values);
        leaveTable();
        return;
    }
    IReadOnlyLDPersistence::transitions(trigrams, values);
}

double ReadOnlyTokyoPersistence::transitionFromTable(const std::string& trigram, const std::string& next)
{
    ISearch* table = transitionTable;
    // Hands resolve() a way to read single keys; a null buffer means the key is absent, and a
    // found one is ours to free.
    return CompactTransitions::resolve(
        [table](const std::string& key, double& value) {
            int size = 0;
            char* found = table->getRaw(key, size);
            if (!found)
                return false;
            value = DecimalText::parse(std::string(found, static_cast<size_t>(size)));
            std::free(found);
            return true;
        },
        trigram, next, kMissingTransition);
}

double ReadOnlyTokyoPersistence::init(const std::string& trigram)
{
    // "\n\na" defaults to -10, while "abc" takes -1e20, which all but rules the language out. A
    // text shorter than two characters compares unequal and counts as no line start.
    const bool lineStart = trigram.compare(0, 2, "\n\n") == 0;
    return lookUp(initTable, initMemo, trigram, lineStart ? kMissingLineStart : kMissingInit);
}
