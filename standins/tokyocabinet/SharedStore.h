#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <string>

#include <sys/types.h>

#include <tcutil.h>
#include <tcbdb.h>

class ValueCache;

// One open B+ tree database, shared by every handle of this process that
// opens the same file (Tokyo Cabinet refuses a second open of one file in
// one process, and the engine clones stores over the same file).
//
// A database opened read-only stays open for a while after its last handle
// goes: the engine opens and closes the same read-only stores (the language
// models above all) on every search, and opening one costs far more than a
// look-up. Such a database is used again only when the file is still the one
// it opened (same inode, size and times) and the options are the same; a
// bounded number is kept, the least recently used closed first. A database
// opened read-only also keeps recently read values (see ValueCache).
class SharedStore
{
public:
    // Opens `name` (path and "#" options) in place; an `imageOffset` >= 0
    // opens the image that follows the marker at that offset instead.
    // Returns null when the file does not open.
    static SharedStore* acquire(const std::string& name, long long imageOffset);
    static void release(SharedStore* store);

    // How many read-only databases stay open without a handle.
    static const unsigned idleCapacity = 32;

    TCBDB* database() const { return bdb; }
    // The value of a key as Tokyo Cabinet answers it: allocated with malloc,
    // a NUL after its last byte; null when the key is absent.
    void* get(const void* key, int keySize, int* valueSize);
    // Held around every call on the database and its kept values: handles
    // of several threads may share them.
    std::mutex& mutex() { return access; }

private:
    // What tells one version of a file from another.
    struct FileSignature
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedSeconds = 0;
        long modifiedNanoseconds = 0;
        long long changedSeconds = 0;
        long changedNanoseconds = 0;

        static bool of(const std::string& path, FileSignature& signature);
        bool operator==(const FileSignature& other) const;
    };

    SharedStore() = default;
    ~SharedStore();

    static std::list<SharedStore*>& idleStores();

    TCBDB* bdb = nullptr;
    std::mutex access;
    std::unique_ptr<ValueCache> values;
    std::string identity;
    int references = 0;
    // Kept open after the last handle: read-only, with a known signature.
    bool keepable = false;
    std::string optionText;
    FileSignature signature;
};
