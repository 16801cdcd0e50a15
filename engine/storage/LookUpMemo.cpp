/*
 * Remembers values in a table where the key's masked hash gives its one place, and the stored key
 * tells a hit from another key there. add() makes and grows the table; grow() and placeOf() rely
 * on their caller's lock.
 */
#include "LookUpMemo.h"

#include <functional>

LookUpMemo::LookUpMemo(std::size_t places_)
{
    std::size_t size = 1;
    while (size < places_)
        size <<= 1;
    wanted = size;
}

void LookUpMemo::grow()
{
    // With 1024 wanted, the sizes run 64, 256, 1024: powers of two, as the mask needs.
    const std::size_t first = wanted < 64 ? wanted : 64;
    std::vector<Place> old(places.empty() ? first : (places.size() * 4 < wanted ? places.size() * 4 : wanted));
    old.swap(places);
    mask = places.size() - 1;
    used = 0;
    for (Place& from : old) {
        if (!from.used)
            continue;
        // Keys apart under the old mask stay apart under the wider one, so none is lost.
        Place& place = places[placeOf(from.key)];
        used += !place.used;
        place = std::move(from);
    }
}

std::size_t LookUpMemo::placeOf(const std::string& key) const
{
    return std::hash<std::string>()(key) & mask;
}

bool LookUpMemo::find(const std::string& key, double& value) const
{
    const std::lock_guard<std::mutex> lock(access);
    if (places.empty())
        return false;
    const Place& place = places[placeOf(key)];
    if (!place.used || place.key != key)
        return false;
    value = place.value;
    return true;
}

void LookUpMemo::add(const std::string& key, double value)
{
    const std::lock_guard<std::mutex> lock(access);
    if (places.empty() || (places.size() < wanted && 8 * used >= places.size()))
        grow();
    Place& place = places[placeOf(key)];
    used += !place.used;
    place.used = true;
    place.key = key;
    place.value = value;
}

void LookUpMemo::clear()
{
    const std::lock_guard<std::mutex> lock(access);
    // Swapping frees the memory, and the now stale mask goes unused while places is empty.
    std::vector<Place>().swap(places);
    used = 0;
}
