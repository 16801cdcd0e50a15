#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Recently read values of a reading database, and the keys it lacks, so that
// repeated look-ups skip the B+ tree: a look-up in Tokyo Cabinet costs
// microseconds (a page read and decoded).
//
// A table of fixed size where a key has one place and a new key takes the
// place of the old one: no look-up costs more than one comparison, and
// nothing is ever dropped in bulk. Bounded in bytes too: a value that would
// pass the bound is not kept. The table starts small and grows fourfold
// whenever an eighth of its places are used (a fuller table would lose keys
// to each other), up to the size asked for: a database read a few times
// costs a few places, not thousands.
class ValueCache
{
public:
    ValueCache(std::size_t places, std::size_t maxBytes);

    // True when the key is known: `found` tells whether the database holds
    // it, `value` its bytes.
    bool find(const std::string& key, bool& found, std::string& value) const;
    void add(const std::string& key, bool found, const char* value, std::size_t size);

    std::size_t size() const { return used; }
    std::size_t bytes() const { return heldBytes; }

private:
    struct Place
    {
        bool used = false;
        bool found = false;
        std::string key;
        std::string value;
    };

    std::size_t placeOf(const std::string& key) const;
    // Moves the keys into a table four times as large.
    void grow();

    std::vector<Place> places;
    std::size_t mostPlaces;
    std::size_t mask;
    std::size_t maxBytes;
    std::size_t heldBytes = 0;
    std::size_t used = 0;
};
