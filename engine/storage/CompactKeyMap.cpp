/*
 * Builds a hash table from byte-string keys to 64-bit payloads in two phases. add only collects
 * rows and key bytes; finish sizes the table, places each row by its hash and releases the rows.
 * Call finish once, after the last add: from then on keys holds just the keys too long to sit
 * inside a place.
 */
#include "CompactKeyMap.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

CompactKeyMap::~CompactKeyMap()
{
    std::free(places);
}

void CompactKeyMap::add(const char* key, std::size_t size, uint64_t payload)
{
    rows.push_back(Row{static_cast<uint32_t>(keys.size()), static_cast<uint32_t>(size), payload});
    keys.append(key, size);
}

void CompactKeyMap::makePlaces(std::size_t size)
{
    std::free(places);
    // Reset before allocating, so that a throw leaves an empty table and the destructor frees
    // nothing twice.
    places = nullptr;
    placeCount = 0;
    const std::size_t kHugePage = std::size_t(2) << 20;
    std::size_t bytes = size * sizeof(Place);
    const bool huge = bytes >= kHugePage;
    // Whole 2 MiB pages, so that madvise can ask for huge ones: 3 MiB become 4 MiB.
    if (huge)
        bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = nullptr;
    if (posix_memalign(&memory, huge ? kHugePage : alignof(Place), bytes) != 0)
        throw std::bad_alloc();
    if (huge)
        madvise(memory, bytes, MADV_HUGEPAGE);
    places = static_cast<Place*>(memory);
    std::uninitialized_fill_n(places, size, Place());
    placeCount = size;
}

void CompactKeyMap::finish()
{
    // Doubles until at most 70% of the places are used: 11 rows fit in 16 (112 >= 110), 12 need
    // 32. The mask needs a power of two, and the free places end the probing.
    std::size_t size = 16;
    while (size * 7 < rows.size() * 10)
        size <<= 1;
    makePlaces(size);
    mask = size - 1;
    std::string longKeys;
    for (const Row& row : rows) {
        const char* const bytes = keys.data() + row.offset;
        const KeyPieces key{{bytes}, {row.length}, 1};
        const uint64_t hash = key.hash();
        std::size_t at = hash & mask;
        // Linear probing that wraps at the end. Keys are not compared, so a key added twice takes
        // two places.
        while (places[at].length != kEmpty)
            at = (at + 1) & mask;
        Place& place = places[at];
        place.hash = static_cast<uint32_t>(hash >> 32);
        place.payload = row.payload;
        if (row.length <= kInline) {
            place.length = static_cast<uint8_t>(row.length);
            std::memcpy(place.key, bytes, row.length);
        } else {
            place.length = kLong;
            // A long key leaves its offset in longKeys and its length in the place instead of its
            // bytes.
            const uint32_t where[2] = {static_cast<uint32_t>(longKeys.size()), row.length};
            std::memcpy(place.key, where, sizeof where);
            longKeys.append(bytes, row.length);
        }
    }
    count = rows.size();
    std::vector<Row>().swap(rows);
    // Only after the loop, since the rows' offsets refer to the old keys.
    keys.swap(longKeys);
    keys.shrink_to_fit();
}

void CompactKeyMap::forEach(const std::function<void(const char* key, std::size_t size, uint64_t payload)>& visit) const
{
    for (std::size_t at = 0; at < placeCount; ++at) {
        const Place& place = places[at];
        if (place.length == kEmpty)
            continue;
        std::size_t size = 0;
        const char* key = KeyPieces::placedKey(place, keys.data(), size);
        // Visits in table order, not in order of adding; the key has no terminating NUL, so visit
        // must go by size.
        visit(key, size, place.payload);
    }
}
