#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

// Recently read values of a reading database, and the keys it lacks, so that
// repeated look-ups skip the B+ tree: the language detector reads the same
// pairs of trigrams over and over, and a look-up in Tokyo Cabinet costs
// microseconds (a page read and decoded; Debian's build also yields the
// thread now and then inside its calls).
//
// Bounded in entries and bytes: two generations; a look-up found in the
// older one moves to the newer one, and when the newer one is full it
// becomes the older one and the oldest is dropped.
class ValueCache
{
public:
    ValueCache(std::size_t entriesPerGeneration, std::size_t bytesPerGeneration);

    // True when the key is known: `found` tells whether the database holds
    // it, `value` its bytes.
    bool find(const std::string& key, bool& found, std::string& value);
    void add(const std::string& key, bool found, const char* value, std::size_t size);

    std::size_t size() const { return recent.size() + older.size(); }

private:
    struct Entry
    {
        bool found = false;
        std::string value;
    };
    using Generation = std::unordered_map<std::string, Entry>;

    void insert(const std::string& key, Entry entry);

    std::size_t maxEntries;
    std::size_t maxBytes;
    Generation recent;
    Generation older;
    std::size_t recentBytes = 0;
};
