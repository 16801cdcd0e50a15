#include "KeyFilter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

std::string keyOf(const char* prefix, std::size_t i)
{
    return prefix + std::to_string(i);
}

uint64_t hashOf(const std::string& key)
{
    return KeyFilter::hashOf(key.data(), static_cast<int>(key.size()));
}

// A filter takes about 24 bits a key, whatever the count, never answers
// "absent" for a key it was given and lets few others through.
TEST(KeyFilter, TakesAboutThreeBytesAKeyAndPassesFewAbsentKeys)
{
    struct Row
    {
        std::size_t keys;
        std::size_t mostBytes;
    };
    const Row rows[] = {
        {0, 64},
        {1, 64},
        {1000, 3008},
        {200000, 600000},
        // A large dictionary's count, just past a power of two's worth of
        // blocks: the room stays near three bytes a key.
        {835118, 2505408},
    };
    for (const Row& row : rows) {
        KeyFilter filter(row.keys);
        EXPECT_LE(filter.byteSize(), row.mostBytes) << row.keys;
        EXPECT_GE(filter.byteSize() + 64, row.keys * 3) << row.keys;
        for (std::size_t i = 0; i < row.keys; ++i)
            filter.add(hashOf(keyOf("held ", i)));
        for (std::size_t i = 0; i < row.keys; ++i) {
            if (!filter.mayHold(hashOf(keyOf("held ", i)))) {
                ADD_FAILURE() << "key " << i << " of " << row.keys << " answered absent";
                break;
            }
        }
        if (row.keys < 1000)
            continue;
        std::size_t passed = 0;
        const std::size_t asked = 100000;
        for (std::size_t i = 0; i < asked; ++i)
            passed += filter.mayHold(hashOf(keyOf("absent ", i)));
        EXPECT_LT(passed, asked / 200) << row.keys;
    }
}

}  // namespace
