/*
 * Opens an existing B+ tree store for writing, then works below the tree layer: pages are read and
 * replaced as raw records of the underlying hash database, and the root is changed in the open
 * tree handle itself. The static functions touch no file; they build page bytes that a caller can
 * pass to setPage(). One untyped handle carries the open state: once it is null, ids read as 0,
 * pages read as empty and setPage() fails.
 */
#include "StorePages.h"

#include <tcutil.h>
#include <tchdb.h>
#include <tcbdb.h>

#include <cstdio>
#include <cstdlib>

const uint64_t StorePages::NodeIdBase = (1ull << 48) + 1;

namespace {

TCBDB* database(void* bdb)
{
    return static_cast<TCBDB*>(bdb);
}

// The hash record a page is kept under.
std::string keyOf(uint64_t id)
{
    // Sixteen hex digits, the '#' and the final NUL need 18 bytes, so no 64-bit id is cut short.
    char key[32];
    // Leaf 26 becomes "1a"; node NodeIdBase + 26 becomes "#1a". The '#' keeps the two from
    // colliding.
    if (id > StorePages::NodeIdBase)
        std::snprintf(key, sizeof key, "#%llx", static_cast<unsigned long long>(id - StorePages::NodeIdBase));
    else
        std::snprintf(key, sizeof key, "%llx", static_cast<unsigned long long>(id));
    return key;
}

}  // namespace

StorePages::StorePages(const std::string& path)
{
    TCBDB* opened = tcbdbnew();
    // Without BDBOCREAT a missing file is an error instead of a new, empty store.
    if (!tcbdbopen(opened, path.c_str(), BDBOWRITER)) {
        errorText = path + ": " + tcbdberrmsg(tcbdbecode(opened));
        tcbdbdel(opened);
        return;
    }
    bdb = opened;
}

StorePages::~StorePages()
{
    close();
}

bool StorePages::close()
{
    if (!bdb)
        return true;
    TCBDB* open = database(bdb);
    // Cleared before closing, so a second close() or the destructor finds nothing left to release.
    bdb = nullptr;
    const bool closed = tcbdbclose(open);
    // The error code lives in the handle, so it must be read before tcbdbdel().
    if (!closed)
        errorText = tcbdberrmsg(tcbdbecode(open));
    tcbdbdel(open);
    return closed;
}

uint64_t StorePages::root() const
{
    return bdb ? database(bdb)->root : 0;
}

uint64_t StorePages::firstLeaf() const
{
    return bdb ? database(bdb)->first : 0;
}

std::string StorePages::page(uint64_t id) const
{
    if (!bdb)
        return "";
    const std::string key = keyOf(id);
    int size = 0;
    void* value = tchdbget(database(bdb)->hdb, key.data(), static_cast<int>(key.size()), &size);
    if (!value)
        return "";
    std::string bytes(static_cast<const char*>(value), static_cast<std::size_t>(size));
    // tchdbget() returns a malloc'd copy that belongs to the caller.
    std::free(value);
    return bytes;
}

bool StorePages::setPage(uint64_t id, const std::string& bytes)
{
    if (!bdb)
        return false;
    const std::string key = keyOf(id);
    if (!tchdbput(database(bdb)->hdb, key.data(), static_cast<int>(key.size()), bytes.data(),
                  static_cast<int>(bytes.size()))) {
        errorText = tcbdberrmsg(tcbdbecode(database(bdb)));
        return false;
    }
    return true;
}

void StorePages::setRoot(uint64_t id)
{
    if (bdb)
        database(bdb)->root = id;
}

std::string StorePages::number(uint64_t value)
{
    std::string bytes;
    do {
        const unsigned char digit = value & 0x7f;
        value >>= 7;
        // Seven bits per byte, lowest first. Every byte but the last is complemented, which sets
        // its top bit as the sign to read on: 300 gives D3 02. The do-while makes 0 one byte.
        bytes += static_cast<char>(value > 0 ? static_cast<unsigned char>(~digit) : digit);
    } while (value > 0);
    return bytes;
}

std::string StorePages::node(uint64_t heir, const std::vector<std::pair<uint64_t, std::string>>& children)
{
    std::string bytes = number(heir);
    for (const auto& child : children)
        bytes += number(child.first) + number(child.second.size()) + child.second;
    return bytes;
}

std::string StorePages::leaf(uint64_t previous, uint64_t next,
                             const std::vector<std::pair<std::string, std::string>>& records)
{
    std::string bytes = number(previous) + number(next);
    for (const auto& record : records)
        bytes += number(record.first.size()) + number(record.second.size()) + number(0) + record.first + record.second;
    return bytes;
}

// A size of -1 becomes 4294967295, written as 80 80 80 80 0F.
std::string StorePages::leafWithSizes(uint64_t previous, uint64_t next, int64_t keySize, int64_t valueSize,
                                      const std::string& bytes)
{
    // A negative size is read back from its 32 bits, as Tokyo Cabinet reads
    // an int.
    return number(previous) + number(next) + number(static_cast<uint32_t>(keySize))
        + number(static_cast<uint32_t>(valueSize)) + number(0) + bytes;
}
