#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <tcutil.h>
#include <tcbdb.h>

class KeyFilter;
class StoreOptions;
class ValueCache;

// One open B+ tree database, shared by every handle of this process that
// opens the same file (Tokyo Cabinet refuses a second open of one file in
// one process, and the engine clones stores over the same file). A file is
// known by its device and inode: a file replaced by rename is a new file,
// opened afresh even while handles on the old one remain. A database closes
// with its last handle, so that no descriptor or lock outlives its users.
// A database opened read-only keeps recently read values (see ValueCache).
//
// Every call into Tokyo Cabinet runs under the fatal-error trap: a damaged
// file that would end the process instead breaks its database, which then
// answers every call as failed.
class SharedStore
{
public:
    // Opens `name` (path and "#" options) in place; an `imageOffset` >= 0
    // opens the image that follows the marker at that offset instead.
    // Returns null when the file does not open, or when a writer asks for a
    // file that this process has open read-only.
    // A reading database of a plain file opened `filtered` also learns its
    // keys, on a thread of its own (see KeyFilter), so that looking up a
    // key it lacks soon costs no Tokyo Cabinet call. The thread walks a
    // database of its own on the same file, through Tokyo Cabinet, and
    // shares no lock or cache with the look-ups.
    static SharedStore* acquire(const std::string& name, long long imageOffset, bool filtered = false);
    static void release(SharedStore* store);

    // How many databases are open in this process.
    static std::size_t openCount();

    // The value of a key as Tokyo Cabinet answers it: allocated with malloc,
    // a NUL after its last byte; null when the key is absent.
    void* get(const void* key, int keySize, int* valueSize);
    // False only for a key the database surely lacks (once its keys are
    // learnt); true otherwise.
    bool mayHold(const void* key, int keySize) const;
    bool put(const void* key, int keySize, const void* value, int valueSize);
    // Iteration through a cursor of the caller's, made on the first call.
    bool iterInit(BDBCUR*& cursor);
    void* iterNext(BDBCUR* cursor, int* keySize);
    void deleteCursor(BDBCUR* cursor);

    // Calls visit(key, keySize, value, valueSize, context) for every record
    // in key order until it returns false. Records are read a batch at a
    // time, so that other callers wait for one batch, not the whole file,
    // and one trapped call covers many records. False when the database
    // failed on the way.
    using Visit = bool (*)(const char* key, int keySize, const char* value, int valueSize, void* context);
    bool forEach(Visit visit, void* context);

    bool isBroken() const { return broken; }

private:
    SharedStore() = default;
    ~SharedStore();

    // Marks the database broken after a fatal error.
    void giveUp();
    // Opens another reading database on the file `options` name, for one
    // thread's walk: no file lock (this process holds one already), the
    // path lock Tokyo Cabinet takes let go at once. Null when it does not
    // open. The caller holds tableMutex().
    static TCBDB* openWalker(const StoreOptions& options);
    static void closeWalker(TCBDB* walker);
    // forEach() over a database of its own on the same file (`walker`), read
    // by Tokyo Cabinet's own iteration: other callers of this database never
    // wait for it. -1 when that database cannot be had (the shared one is
    // then read), else whether the read succeeded.
    int forEachOnOwnCopy(Visit visit, void* context);
    // forEach() over this database, a batch of records at a time under its
    // lock, the visitor outside it; with `keysOnly` every value is empty.
    bool forEachInBatches(Visit visit, void* context, bool keysOnly);

    // Reads every key into the filter (on its thread), from `walker`, else
    // through this database's cursor.
    void fillFilter();
    // Tokyo Cabinet's own iteration over `walker` (the caller holds
    // `walking`); a fatal error breaks this database. Whether all was read.
    bool walkOwnCopy(Visit visit, void* context);

    TCBDB* bdb = nullptr;
    std::thread filling;
    std::atomic<bool> stopping{false};
    // A database of its own on the file for walks (the key walk, forEach()),
    // one at a time under `walking`; closed with this one.
    TCBDB* walker = nullptr;
    std::mutex walking;
    // The records the file held when opened: the filter's size.
    uint64_t records = 0;
    std::unique_ptr<KeyFilter> keys;
    std::atomic<const KeyFilter*> filter{nullptr};
    std::mutex access;
    // Look-ups waiting for `access`: a batch of the filter's reading ends
    // early for them.
    std::atomic<int> lookUpsWaiting{0};
    std::unique_ptr<ValueCache> values;
    std::string identity;
    // The name it was opened with, for a reader of its own; empty for an
    // image or a writer.
    std::string name;
    int references = 0;
    bool writer = false;
    std::atomic<bool> broken{false};
};
