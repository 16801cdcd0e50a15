/*
 * Picks the repeated words that cover the most bytes of the given texts and joins them into one
 * string. Words are counted over all texts, ranked, taken greedily while they fit, then written in
 * reverse so the best stands last.
 */
#include "PresetDictionary.h"

#include <algorithm>
#include <map>
#include <tuple>

std::string PresetDictionary::build(const std::vector<std::string>& texts, size_t maxSize)
{
    std::map<std::string, size_t> counts;
    for (const std::string& text : texts) {
        size_t start = 0;
        while (start < text.size()) {
            // The explicit length 4 makes NUL a separator too. Without a further separator the
            // word runs to the end of the text.
            const size_t end = std::min(text.find_first_of(" \n\t\0", start, 4), text.size());
            if (end - start >= 3) {
                ++counts[text.substr(start, end - start)];
            }
            start = end + 1;
        }
    }
    std::vector<std::tuple<size_t, std::string>> ranked;
    for (const auto& entry : counts) {
        if (entry.second >= 2) {
            // "house" four times scores 20 and beats "the" six times with 18.
            ranked.emplace_back(entry.second * entry.first.size(), entry.first);
        }
    }
    // Best first for the selection; ties by the word, so the result is stable.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) > std::get<0>(b) : std::get<1>(a) < std::get<1>(b);
    });
    std::vector<std::string> chosen;
    size_t size = 0;
    for (const auto& entry : ranked) {
        const size_t added = std::get<1>(entry).size() + (chosen.empty() ? 0 : 1);
        // Goes on instead of stopping, as a shorter word further down may fit: with 5 bytes left,
        // a six-letter word is passed over but a four-letter one and its blank go in.
        if (size + added > maxSize) {
            continue;
        }
        chosen.push_back(std::get<1>(entry));
        size += added;
    }
    std::string result;
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        if (!result.empty()) {
            result.push_back(' ');
        }
        result += *it;
    }
    return result;
}
