#include "KeyFilter.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

// A second, independent-looking hash for the bits inside a block.
uint64_t mix(uint64_t hash)
{
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    return hash;
}

}  // namespace

KeyFilter::KeyFilter(const std::vector<uint64_t>& hashes)
    : KeyFilter(hashes.size())
{
    for (uint64_t hash : hashes)
        add(hash);
}

KeyFilter::KeyFilter(std::size_t keys)
{
    // About 24 bits per key: a key not held passes about once in a
    // thousand. As many blocks as that takes, not the next power of two
    // (which took up to twice the room for a large dictionary).
    const std::size_t bitsPerBlock = kBlockWords * 64;
    blockCount = std::max<std::size_t>(1, (keys * 24 + bitsPerBlock - 1) / bitsPerBlock);
    words.assign(blockCount * kBlockWords, 0);
}

uint64_t* KeyFilter::blockOf(uint64_t hash)
{
    return &words[blockIndex(hash) * kBlockWords];
}

const uint64_t* KeyFilter::blockOf(uint64_t hash) const
{
    return &words[blockIndex(hash) * kBlockWords];
}

std::size_t KeyFilter::blockIndex(uint64_t hash) const
{
    // The hash scaled to the block count: its high bits choose.
    return static_cast<std::size_t>((static_cast<unsigned __int128>(hash) * blockCount) >> 64);
}

std::size_t KeyFilter::byteSize() const
{
    return words.size() * sizeof(uint64_t);
}

void KeyFilter::add(uint64_t hash)
{
    uint64_t* const block = blockOf(hash);
    uint64_t bits = mix(hash);
    for (int i = 0; i < kBitsPerKey; ++i, bits >>= 9)
        block[(bits >> 6) & (kBlockWords - 1)] |= uint64_t(1) << (bits & 63);
}

uint64_t KeyFilter::hashOf(const void* key, int size)
{
    return std::hash<std::string_view>()(std::string_view(static_cast<const char*>(key), static_cast<std::size_t>(size)));
}

bool KeyFilter::mayHold(uint64_t hash) const
{
    const uint64_t* const block = blockOf(hash);
    uint64_t bits = mix(hash);
    for (int i = 0; i < kBitsPerKey; ++i, bits >>= 9) {
        if (!(block[(bits >> 6) & (kBlockWords - 1)] & (uint64_t(1) << (bits & 63))))
            return false;
    }
    return true;
}
