#include "JointKeyMap.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

JointKeyMap::JointKeyMap(std::size_t keys)
{
    // Half the places free: a key that is not there is told after a few
    // places. Never full, so a search ends.
    placeCount = 2 * keys + 16;
    if (placeCount > (std::size_t(1) << 32))
        throw std::length_error("too many keys to join");
    // Large maps ask for huge pages, so that a look-up seldom misses the
    // address translation cache too; the part past the last whole huge page
    // stays in small pages rather than round the map up by up to 2 MB.
    const std::size_t kHugePage = std::size_t(2) << 20;
    const std::size_t bytes = placeCount * sizeof(Place);
    const bool huge = bytes >= kHugePage;
    void* memory = nullptr;
    if (posix_memalign(&memory, huge ? kHugePage : 64, bytes) != 0)
        throw std::bad_alloc();
    if (huge)
        madvise(memory, bytes, MADV_HUGEPAGE);
    places = static_cast<Place*>(memory);
    std::uninitialized_fill_n(places, placeCount, Place());
}

JointKeyMap::~JointKeyMap()
{
    std::free(places);
}

void JointKeyMap::insert(const char* key, std::size_t size, uint32_t payload)
{
    if (count + 1 >= placeCount || size > UINT32_MAX)
        throw std::length_error("more keys than room was made for");
    const KeyPieces pieces{{key}, {size}, 1};
    const uint64_t hash = pieces.hash();
    std::size_t at = placeOf(hash);
    while (places[at].length != kEmpty)
        at = at + 1 == placeCount ? 0 : at + 1;
    Place& place = places[at];
    place.payload = payload;
    place.tag = tagOf(hash);
    if (size <= kInline) {
        place.length = static_cast<uint8_t>(size);
        std::memcpy(place.key, key, size);
    } else {
        if (longKeys.size() > UINT32_MAX - size)
            throw std::length_error("too many long keys to join");
        place.length = kLong;
        const uint32_t where[2] = {static_cast<uint32_t>(longKeys.size()), static_cast<uint32_t>(size)};
        std::memcpy(place.key, where, sizeof where);
        longKeys.append(key, size);
    }
    ++count;
}
