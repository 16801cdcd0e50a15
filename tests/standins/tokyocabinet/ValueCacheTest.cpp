#include "ValueCache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The table grows while it is filled: what it answers is always what was
// added last for the key (a key it lost is simply not known), never another
// key's value, and the bounds in places and bytes hold throughout.
TEST(ValueCache, GrowingKeepsEveryAnswerTrueAndTheBounds)
{
    const std::size_t places = 2048;
    const std::size_t maxBytes = 64 << 10;
    ValueCache cache(places, maxBytes);
    auto valueOf = [](int i) { return std::string(static_cast<std::size_t>(i % 40), char('a' + i % 26)); };
    std::size_t known = 0;
    for (int i = 0; i < 6000; ++i) {
        const std::string key = "key" + std::to_string(i);
        const std::string value = valueOf(i);
        cache.add(key, i % 7 != 0, value.data(), value.size());
        ASSERT_LE(cache.size(), places);
        ASSERT_LE(cache.bytes(), maxBytes);
        if (i % 500 != 499)
            continue;
        known = 0;
        for (int j = 0; j <= i; ++j) {
            bool found = false;
            std::string answer;
            if (!cache.find("key" + std::to_string(j), found, answer))
                continue;
            ++known;
            ASSERT_EQ(j % 7 != 0, found) << j;
            ASSERT_EQ(found ? valueOf(j) : std::string(), answer) << j;
        }
        ASSERT_EQ(cache.size(), known);
    }
    // Grown to its full size: far more than its first places are kept.
    EXPECT_GT(known, places / 4);

    // A key added again answers with its new value.
    cache.add("key5999", true, "new", 3);
    bool found = false;
    std::string answer;
    ASSERT_TRUE(cache.find("key5999", found, answer));
    EXPECT_TRUE(found);
    EXPECT_EQ("new", answer);
}

}  // namespace
