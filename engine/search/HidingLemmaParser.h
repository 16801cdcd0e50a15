#pragma once

#include "ILemmaParser.h"

// For definitions that carry their own headword: shows the dictionary
// description above and the copyright with the powered-by line below.
class HidingLemmaParser : public ILemmaParser
{
public:
    std::string header(const std::string& entry, const std::string& dictionaryDescription) override;
    std::string footer(const std::string& copyright, const std::string& language) override;
};
