#pragma once

#include "WordAndContextSpecification.h"

#include <string>

class IDictionary;

// Holds when the first content word behind the marked place is capitalised
// or a number: the word is then taken as part of a name ("House Party").
class CompoundNounSpecification : public WordAndContextSpecification
{
public:
    // stopWords is not owned; null means that there are no stop words.
    explicit CompoundNounSpecification(IDictionary* stopWords);
    ~CompoundNounSpecification() override = default;

    bool isSatisfiedBy(std::string word, std::string context) const override;

private:
    // First blank-separated token of text that is not a stop word; the token
    // at index limit is taken even when it is one. "<w>" tokens are skipped.
    std::string nextContentToken(const std::string& text, std::size_t limit) const;
    // Looked up unchanged, case included.
    bool isStopWord(const std::string& token) const;

    IDictionary* stopWords;
};
