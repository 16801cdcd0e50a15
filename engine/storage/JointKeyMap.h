#pragma once

#include "CompactKeyMap.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Keys to 32-bit payloads for the joint transition tables: open addressing
// over places of 16 bytes (four to a cache line), each holding the key's
// length, two bytes of its hash, its bytes (keys longer than a place holds lie in one block beside,
// the place giving where) and its payload. Sized for its keys, not to a
// power of two. Keys are inserted once each (the caller knows they are
// distinct), then it can be asked.
class JointKeyMap
{
public:
    // Room for `count` keys.
    explicit JointKeyMap(std::size_t count);
    ~JointKeyMap();
    JointKeyMap(const JointKeyMap&) = delete;
    JointKeyMap& operator=(const JointKeyMap&) = delete;

    void insert(const char* key, std::size_t size, uint32_t payload);
    // Gives back what the long keys' block holds spare.
    void finish() { longKeys.shrink_to_fit(); }

    void prefetch(uint64_t hash) const { __builtin_prefetch(&places[placeOf(hash)]); }

    bool find(const KeyPieces& key, uint32_t& payload) const { return find(key, key.hash(), payload); }
    bool find(const KeyPieces& key, uint64_t hash, uint32_t& payload) const
    {
        const std::size_t size = key.total();
        for (std::size_t at = placeOf(hash);; at = at + 1 == placeCount ? 0 : at + 1) {
            const Place& place = places[at];
            if (place.length == kEmpty)
                return false;
            if (place.tag != tagOf(hash))
                continue;
            if (key.heldBy(place, longKeys.data(), size)) {
                payload = place.payload;
                return true;
            }
        }
    }

    std::size_t size() const { return count; }

private:
    static constexpr uint8_t kEmpty = 0xFF;
    static constexpr uint8_t kLong = KeyPieces::kLongKey;
    static constexpr std::size_t kInline = 9;

    struct Place
    {
        // Two bytes of the key's hash: places of other keys are passed by
        // without comparing keys.
        uint16_t tag = 0;
        uint8_t length = kEmpty;
        char key[kInline] = {};
        uint32_t payload = 0;
    };
    static_assert(sizeof(Place) == 16, "a place is a quarter of a cache line");

    // The hash's best mixed bits (the high ones) give both.
    static uint16_t tagOf(uint64_t hash) { return static_cast<uint16_t>(hash >> 48); }
    // The first place of a hash: 32 of its bits scaled to the place count.
    std::size_t placeOf(uint64_t hash) const
    {
        return static_cast<std::size_t>((((hash >> 16) & 0xFFFFFFFFu) * placeCount) >> 32);
    }

    Place* places = nullptr;
    std::size_t placeCount = 0;
    std::size_t count = 0;
    std::string longKeys;
};
