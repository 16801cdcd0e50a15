#include "LookUpMemo.h"

#include <functional>

LookUpMemo::LookUpMemo(std::size_t places_)
{
    std::size_t size = 1;
    while (size < places_)
        size <<= 1;
    wanted = size;
    mask = size - 1;
}

std::size_t LookUpMemo::placeOf(const std::string& key) const
{
    return std::hash<std::string>()(key) & mask;
}

bool LookUpMemo::find(const std::string& key, double& value) const
{
    const std::size_t at = placeOf(key);
    const std::lock_guard<std::mutex> lock(access);
    if (places.empty())
        return false;
    const Place& place = places[at];
    if (!place.used || place.key != key)
        return false;
    value = place.value;
    return true;
}

void LookUpMemo::add(const std::string& key, double value)
{
    const std::size_t at = placeOf(key);
    const std::lock_guard<std::mutex> lock(access);
    if (places.empty())
        places.resize(wanted);
    Place& place = places[at];
    place.used = true;
    place.key = key;
    place.value = value;
}

void LookUpMemo::clear()
{
    const std::lock_guard<std::mutex> lock(access);
    std::vector<Place>().swap(places);
}
