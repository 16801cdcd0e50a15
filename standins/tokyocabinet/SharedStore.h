#pragma once

#include <string>

#include <tcutil.h>
#include <tcbdb.h>

// One open B+ tree database, shared by every handle of this process that
// opens the same file (Tokyo Cabinet refuses a second open of one file in
// one process, and the engine clones stores over the same file).
class SharedStore
{
public:
    // Opens `name` (path and "#" options) in place; an `imageOffset` >= 0
    // opens the image that follows the marker at that offset instead.
    // Returns null when the file does not open.
    static SharedStore* acquire(const std::string& name, long long imageOffset);
    static void release(SharedStore* store);

    TCBDB* database() const { return bdb; }

private:
    SharedStore() = default;
    ~SharedStore();

    TCBDB* bdb = nullptr;
    std::string identity;
    int references = 0;
};
