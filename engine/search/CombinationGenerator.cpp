/*
 * Turns a word and its context into the list of texts to look up. generate() preprocesses both,
 * generateCombinations() puts the word back at its "<w>" mark among the context's blank-separated
 * tokens, and combinationWindows() grows windows of tokens outwards from that place. The result
 * stays a list throughout and is joined only for the log.
 */
#include "CombinationGenerator.h"

#include "EngineLogger.h"
#include "StringUtils.h"
#include "preProcess.h"

#include <utility>

namespace
{
const char kFunction[] = "CombinationGenerator::generate";
// The word and three neighbours. The windows of one to four tokens that contain the word number 1
// + 2 + 3 + 4 = 10 at most.
const std::size_t kMaxWindow = 4;
} // namespace

CombinationGenerator::CombinationGenerator(std::string word_, std::string context_)
    : word(std::move(word_)), context(std::move(context_))
{
}

std::vector<std::string> CombinationGenerator::generate(IDictionary* stopWords)
{
    if (word.empty()) {
        logMessage(getLogger(), OVX_LOG_INFO, kFunction, "empty word, no combinations");
        return {};
    }

    logFramed(kFunction, "BEGINNING OF COMBINATIONS GENERATION", 36);
    logFramed(kFunction, "BEGINNING OF PREPROCESSING", 26);
    preProcess preprocessor(stopWords);
    logMessage(getLogger(), OVX_LOG_INFO, kFunction, "preparing to preprocess Word[%s] Context[%s]",
               word.c_str(), context.c_str());

    // Taken apart directly rather than by splitting the joined text at
    // "||": a word or context that ends or begins with "|" would be cut in
    // the wrong place. An empty word still gives way to the context.
    std::pair<std::string, std::string> parts = preprocessor.processParts(context, word);
    if (parts.first.empty()) {
        parts.first = parts.second;
        parts.second.clear();
    }
    const std::string& preWord = parts.first;
    const std::string& preContext = parts.second;
    logMessage(getLogger(), OVX_LOG_INFO, kFunction, "resulting preprocessed Word[%s] Context[%s]",
               preWord.c_str(), preContext.c_str());
    logFramed(kFunction, "END OF PREPROCESSING", 26);

    // Kept as a list for the same reason: a combination may end in "|".
    std::vector<std::string> combinations;
    // Still empty when preprocessing left neither word nor context; the list then stays empty.
    if (!preWord.empty())
        combinations = generateCombinations(preContext, preWord);
    if (logAccepts(OVX_LOG_INFO))
        logMessage(getLogger(), OVX_LOG_INFO, kFunction, "resulting combinations[%s]",
                   StringUtils::join(combinations, "||").c_str());
    logFramed(kFunction, "END OF COMBINATIONS GENERATION", 36);
    return combinations;
}

std::vector<std::string> CombinationGenerator::generateCombinations(const std::string& context,
                                                                   const std::string& word)
{
    const std::string trimmed = StringUtils::trim(context);
    if (trimmed.empty())
        return {word};

    std::vector<std::string> tokens = StringUtils::split(trimmed, " ");
    std::size_t wordIndex = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // Only the mark is replaced, so characters attached to it stay: "(<w>)" with the word
        // "house" becomes "(house)".
        if (StringUtils::contains(tokens[i], "<w>")) {
            tokens[i] = StringUtils::replaceFirst(tokens[i], "<w>", word);
            wordIndex = i;
        }
    }
    std::vector<std::string> out;
    combinationWindows(tokens, wordIndex, wordIndex, true, out);
    return out;
}

void CombinationGenerator::combinationWindows(const std::vector<std::string>& tokens, std::size_t first,
                                              std::size_t last, bool leftAllowed,
                                              std::vector<std::string>& out)
{
    // Growing only makes a window longer, so stopping here loses no shorter one.
    if (last - first + 1 > kMaxWindow)
        return;
    // Starts with the number of blanks between the tokens; the loop adds their lengths.
    std::size_t size = last - first;
    for (std::size_t i = first; i <= last; ++i)
        size += tokens[i].size();
    std::string window;
    window.reserve(size);
    window += tokens[first];
    for (std::size_t i = first + 1; i <= last; ++i) {
        window += ' ';
        window += tokens[i];
    }
    out.push_back(std::move(window));
    // Once a window has grown to the right it may not grow left again, so each window is reached
    // by one path and appears once. For the tokens a b W c with W as the word: "W", "b W", "a b
    // W", "a b W c", "b W c", "W c".
    if (first > 0 && leftAllowed)
        combinationWindows(tokens, first - 1, last, true, out);
    if (last + 1 < tokens.size())
        combinationWindows(tokens, first, last + 1, false, out);
}
