/*
 * Decides from the text behind the "<w>" mark whether the word belongs to a name. isSatisfiedBy()
 * refuses when the base class reports blanks after the mark; otherwise nextContentToken() picks
 * the token to test.
 */
#include "CompoundNounSpecification.h"

#include "IDictionary.h"
#include "StringUtils.h"

namespace
{
// Stop words are skipped only among the first tokens behind the word.
const std::size_t kContentTokenLimit = 5;
} // namespace

CompoundNounSpecification::CompoundNounSpecification(IDictionary* stopWords_)
    : stopWords(stopWords_)
{
}

bool CompoundNounSpecification::isSatisfiedBy(std::string /*word*/, std::string context) const
{
    if (hasBlanksAfterMarker(context))
        return false;
    const std::string token = nextContentToken(textAfterMarker(context), kContentTokenLimit);
    if (token.empty())
        return false;
    return StringUtils::isCapitalized(token) || StringUtils::isNumeric(token);
}

std::string CompoundNounSpecification::nextContentToken(const std::string& text, std::size_t limit) const
{
    if (text.empty())
        return std::string();
    const std::vector<std::string> tokens = StringUtils::split(text, " ");
    // With "the" as a stop word, "the Party" gives "Party". Skipped "<w>" tokens still count
    // towards the limit.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == "<w>")
            continue;
        if (i == limit || !isStopWord(tokens[i]))
            return tokens[i];
    }
    return std::string();
}

// Without a stop-word dictionary every token counts as content.
bool CompoundNounSpecification::isStopWord(const std::string& token) const
{
    return stopWords != nullptr && stopWords->contains(token);
}
