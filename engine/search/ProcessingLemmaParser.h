#pragma once

#include "ILemmaParser.h"

// Shows the headword above the definition and the copyright below it.
class ProcessingLemmaParser : public ILemmaParser
{
public:
    std::string header(const std::string& entry, const std::string& dictionaryDescription) override;
    std::string footer(const std::string& copyright, const std::string& language) override;
};
