#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The keys a reading database holds, as a blocked Bloom filter: a key it
// does not hold is known absent without a look-up in Tokyo Cabinet (where a
// missing key costs a page read and decoded); a key it may hold is looked
// up as before. Never answers "absent" for a key that was added.
class KeyFilter
{
public:
    // Made from the hashes of every key (hashOf()).
    explicit KeyFilter(const std::vector<uint64_t>& hashes);
    // Empty, sized for about `keys` keys, each then given to add().
    explicit KeyFilter(std::size_t keys);
    void add(uint64_t hash);

    static uint64_t hashOf(const void* key, int size);
    bool mayHold(uint64_t hash) const;
    // The room its bits take.
    std::size_t byteSize() const;

private:
    // One cache line per key: 512 bits, six of them set per key.
    static const std::size_t kBlockWords = 8;
    static const int kBitsPerKey = 6;

    uint64_t* blockOf(uint64_t hash);
    const uint64_t* blockOf(uint64_t hash) const;
    std::size_t blockIndex(uint64_t hash) const;

    std::vector<uint64_t> words;
    std::size_t blockCount = 1;
};
