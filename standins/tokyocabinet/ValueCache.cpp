/*
 * Keeps look-up answers in a hash table without chains or probing. find() compares the whole key,
 * so a key that shares a place with another is a miss and never gets the other's value. The
 * table's size stays a power of two and mask one less, which placeOf() relies on.
 */
#include "ValueCache.h"

#include <functional>

ValueCache::ValueCache(std::size_t wanted, std::size_t maxBytes_)
    : maxBytes(maxBytes_)
{
    std::size_t size = 1;
    // Rounds up to a power of two: 1000 wanted gives 1024, and 0 gives 1.
    while (size < wanted) {
        size <<= 1;
    }
    mostPlaces = size;
    const std::size_t first = size < 16 ? size : 16;
    places.resize(first);
    mask = first - 1;
}

void ValueCache::grow()
{
    std::vector<Place> old(places.size() * 4 < mostPlaces ? places.size() * 4 : mostPlaces);
    old.swap(places);
    mask = places.size() - 1;
    used = 0;
    heldBytes = 0;
    for (Place& from : old) {
        if (!from.used) {
            continue;
        }
        Place& place = places[placeOf(from.key)];
        if (place.used) {
            // Two keys of one place: the one moved later stays, as in add().
            heldBytes -= place.key.size() + place.value.size();
        } else {
            ++used;
        }
        // Counted before the move, which may empty the strings of `from`.
        heldBytes += from.key.size() + from.value.size();
        place = std::move(from);
    }
}

std::size_t ValueCache::placeOf(const std::string& key) const
{
    return std::hash<std::string>()(key) & mask;
}

bool ValueCache::find(const std::string& key, bool& found, std::string& value) const
{
    const Place& place = places[placeOf(key)];
    if (!place.used || place.key != key) {
        return false;
    }
    found = place.found;
    value = place.value;
    return true;
}

void ValueCache::add(const std::string& key, bool found, const char* value, std::size_t size)
{
    // 16 places grow to 64 once 2 are used. This must precede placeOf(), as growing changes the
    // mask.
    if (places.size() < mostPlaces && 8 * used >= places.size()) {
        grow();
    }
    Place& place = places[placeOf(key)];
    const std::size_t oldBytes = place.used ? place.key.size() + place.value.size() : 0;
    const std::size_t newBytes = key.size() + (found ? size : 0);
    // The replaced entry's bytes count as freed: with 90 held, 20 old and 25 new, 95 is compared.
    if (heldBytes - oldBytes + newBytes > maxBytes) {
        return;
    }
    if (!place.used) {
        ++used;
    }
    heldBytes = heldBytes - oldBytes + newBytes;
    place.used = true;
    place.found = found;
    place.key = key;
    if (found) {
        place.value.assign(value, size);
    } else {
        place.value.clear();
    }
}
