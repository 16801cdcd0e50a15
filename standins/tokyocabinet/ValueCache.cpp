#include "ValueCache.h"

#include <functional>

ValueCache::ValueCache(std::size_t wanted, std::size_t maxBytes_)
    : maxBytes(maxBytes_)
{
    std::size_t size = 1;
    while (size < wanted) {
        size <<= 1;
    }
    places.resize(size);
    mask = size - 1;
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
    Place& place = places[placeOf(key)];
    const std::size_t oldBytes = place.used ? place.key.size() + place.value.size() : 0;
    const std::size_t newBytes = key.size() + (found ? size : 0);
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
