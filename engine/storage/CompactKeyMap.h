#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A key given as up to three pieces, so that look-ups build no string.
struct KeyPieces
{
    const char* data[3];
    std::size_t size[3];
    std::size_t count;

    std::size_t total() const
    {
        std::size_t sum = 0;
        for (std::size_t i = 0; i < count; ++i)
            sum += size[i];
        return sum;
    }

    // FNV-1a, 64 bits, over the pieces' bytes.
    uint64_t hash() const
    {
        uint64_t hash = 1469598103934665603ull;
        for (std::size_t p = 0; p < count; ++p) {
            for (std::size_t i = 0; i < size[p]; ++i) {
                hash ^= static_cast<unsigned char>(data[p][i]);
                hash *= 1099511628211ull;
            }
        }
        return hash;
    }

    // Whether the pieces are the first total() bytes of `stored`.
    bool sameAs(const char* stored) const
    {
        for (std::size_t p = 0; p < count; ++p) {
            // Pieces are a few bytes: compared in place rather than by a call.
            for (std::size_t i = 0; i < size[p]; ++i) {
                if (stored[i] != data[p][i])
                    return false;
            }
            stored += size[p];
        }
        return true;
    }

    // The length a key map's place gives a key longer than the place holds:
    // the key lies in the map's block of long keys, and the place holds its
    // offset there and its length, 32 bits each.
    static constexpr uint8_t kLongKey = 0xFE;

    // The key a place (with fields `length` and `key`) holds, and its size.
    template <class Place>
    static const char* placedKey(const Place& place, const char* longKeys, std::size_t& size)
    {
        if (place.length != kLongKey) {
            size = place.length;
            return place.key;
        }
        uint32_t where[2];
        __builtin_memcpy(where, place.key, sizeof where);
        size = where[1];
        return longKeys + where[0];
    }

    // Whether a place holds these pieces, `size` bytes in all.
    template <class Place>
    bool heldBy(const Place& place, const char* longKeys, std::size_t size) const
    {
        std::size_t storedSize = 0;
        const char* stored = placedKey(place, longKeys, storedSize);
        return storedSize == size && sameAs(stored);
    }
};

// Keys to 64-bit payloads, for the language models' tables held in memory:
// open addressing over places of 32 bytes, each with the key's hash, its
// bytes (keys longer than a place holds lie in one block beside, the place
// giving where) and its payload, so that most look-ups touch one cache line.
// Rows are added, then finish() lays them out; only then can it be asked.
class CompactKeyMap
{
public:
    CompactKeyMap() = default;
    ~CompactKeyMap();
    CompactKeyMap(const CompactKeyMap&) = delete;
    CompactKeyMap& operator=(const CompactKeyMap&) = delete;

    void add(const char* key, std::size_t size, uint64_t payload);
    void finish();

    // Brings the key's first place towards the cache.
    void prefetch(uint64_t hash) const
    {
        if (places)
            __builtin_prefetch(&places[hash & mask]);
    }

    bool find(const KeyPieces& key, uint64_t& payload) const { return find(key, key.hash(), payload); }
    bool find(const KeyPieces& key, uint64_t hash, uint64_t& payload) const
    {
        if (!places)
            return false;
        const uint32_t tag = static_cast<uint32_t>(hash >> 32);
        const std::size_t size = key.total();
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Place& place = places[at];
            if (place.length == kEmpty)
                return false;
            if (place.hash != tag)
                continue;
            if (key.heldBy(place, keys.data(), size)) {
                payload = place.payload;
                return true;
            }
        }
    }

    // Every row once finished, in no particular order.
    void forEach(const std::function<void(const char* key, std::size_t size, uint64_t payload)>& visit) const;
    // How many rows it holds.
    std::size_t size() const { return count; }

private:
    static const uint8_t kEmpty = 0xFF;
    static const uint8_t kLong = KeyPieces::kLongKey;
    static const std::size_t kInline = 19;

    struct Row
    {
        uint32_t offset;
        uint32_t length;
        uint64_t payload;
    };

    struct alignas(32) Place
    {
        uint32_t hash = 0;
        uint8_t length = kEmpty;
        char key[kInline] = {};
        uint64_t payload = 0;
    };
    static_assert(sizeof(Place) == 32, "a place is half a cache line");

    void makePlaces(std::size_t size);

    std::vector<Row> rows;
    std::string keys;
    // The places in memory of their own: large tables ask for huge pages,
    // so that a look-up seldom misses the address translation cache too.
    Place* places = nullptr;
    std::size_t placeCount = 0;
    std::size_t mask = 0;
    std::size_t count = 0;
};
