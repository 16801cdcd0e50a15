#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tcutil.h>
#include <tcbdb.h>

// Where every leaf of an uncompressed B+ tree file lies, read once from the
// file itself: a look-up then reads the one leaf that may hold its key
// (a pread on the database's own descriptor) and answers as Tokyo Cabinet
// would, with no Tokyo Cabinet call. Tokyo Cabinet's look-ups yield the
// processor, share the database's lock and keep a leaf cache that grows
// with the file; these need neither lock nor cache, so that the cost of a
// look-up does not grow with the dictionary and no reader waits for another.
class LeafDirectory
{
public:
    // What the reading needs of an open database, taken while no other
    // thread uses it. `usable` is false for files this class cannot read
    // (compressed pages, another key order).
    struct Layout
    {
        bool usable = false;
        int descriptor = -1;
        std::uint64_t firstRecord = 0;
        std::uint64_t fileSize = 0;
        bool wideOffsets = false;
        bool bigEndian = false;
        std::uint64_t leaves = 0;
        std::uint64_t nodes = 0;
        std::uint64_t records = 0;
    };
    static Layout layoutOf(TCBDB* database);

    using KeyVisit = void (*)(const char* key, int keySize, void* context);

    // Walks every record of the file in file order, calling visit() for
    // every key of every leaf. Null when stopped, when the file does not
    // read as a B+ tree or when its records do not add up to the database's:
    // then nothing it visited may be trusted.
    static std::unique_ptr<LeafDirectory> read(const Layout& layout, KeyVisit visit, void* context,
                                               const std::atomic<bool>& stop);

    // The first value of `key` as tcbdbget() answers it: allocated with
    // malloc, a NUL after its last byte; null when the key is absent.
    // `failed` is set (and null returned) when the leaf could not be read:
    // the caller then asks Tokyo Cabinet.
    void* get(const void* key, int keySize, int* valueSize, bool& failed) const;

private:
    LeafDirectory() = default;

    struct Leaf
    {
        std::uint64_t valueAt;  // the leaf's serialised records in the file
        std::uint32_t valueSize;
        std::uint32_t firstKeyAt;  // in firstKeys
        std::uint32_t firstKeySize;
    };

    int descriptor = -1;
    std::vector<Leaf> leaves;  // by first key
    std::string firstKeys;
};
