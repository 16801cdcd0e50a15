#pragma once

#include <string>

// A rule about a word in its context, the context marking the word's place
// with "<w>". Texts are UTF-8.
class IWordAndContextSpecification
{
public:
    // False whenever the rule cannot decide.
    virtual bool appliesTo(std::string word, std::string context) const = 0;
    virtual ~IWordAndContextSpecification() = default;
};
