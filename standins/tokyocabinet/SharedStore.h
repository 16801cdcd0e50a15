#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include <tcutil.h>
#include <tcbdb.h>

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
    static SharedStore* acquire(const std::string& name, long long imageOffset);
    static void release(SharedStore* store);

    // How many databases are open in this process.
    static std::size_t openCount();

    // The value of a key as Tokyo Cabinet answers it: allocated with malloc,
    // a NUL after its last byte; null when the key is absent.
    void* get(const void* key, int keySize, int* valueSize);
    bool put(const void* key, int keySize, const void* value, int valueSize);
    // Iteration through a cursor of the caller's, made on the first call.
    bool iterInit(BDBCUR*& cursor);
    void* iterNext(BDBCUR* cursor, int* keySize);
    void deleteCursor(BDBCUR* cursor);

    bool isBroken() const { return broken; }

private:
    SharedStore() = default;
    ~SharedStore();

    // Marks the database broken after a fatal error.
    void giveUp();

    TCBDB* bdb = nullptr;
    std::mutex access;
    std::unique_ptr<ValueCache> values;
    std::string identity;
    int references = 0;
    bool writer = false;
    std::atomic<bool> broken{false};
};
