#pragma once

#include <cstddef>
#include <string>
#include <vector>

class IDictionary;

// Candidate texts to look up for one search: the preprocessed word alone and
// together with up to three neighbouring tokens of its context.
class CombinationGenerator
{
public:
    // context marks the word's place with "<w>"; it may be empty.
    CombinationGenerator(std::string word, std::string context);

    // At most ten combinations, the word alone first; none for an empty word.
    // stopWords (the stop-word dictionary) is not owned and may be null.
    std::vector<std::string> generate(IDictionary* stopWords);

private:
    static std::vector<std::string> generateCombinations(const std::string& context, const std::string& word);
    // The window first..last of tokens and the windows grown from it.
    static void combinationWindows(const std::vector<std::string>& tokens, std::size_t first,
                                   std::size_t last, bool leftAllowed, std::vector<std::string>& out);

    std::string word;
    std::string context;
};
