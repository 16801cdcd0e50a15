#pragma once

#include <string>
#include <vector>

// The zlib preset dictionary of a store: the words that most often recur in
// its records, so that short records compress against them. zlib finds the
// nearest matches cheapest, so the most valuable words come last.
class PresetDictionary
{
public:
    // Words (runs between blanks and line ends) of at least three bytes that
    // occur at least twice, ranked by occurrences times length, joined by
    // blanks, at most `maxSize` bytes; never holds a NUL byte.
    static std::string build(const std::vector<std::string>& texts, size_t maxSize = 8192);
};
