#pragma once

#include "LemmaParserProvider.h"

// Whole HTML pages of an outside dictionary: strips the page frame, the
// repeated headword and the pages' style head, keeping the body.
class RaeParser : public LemmaParserProvider
{
public:
    std::string parse(const std::string& definition, const std::string& entry) override;
    std::string getName() override;

    // The head that parse removes; it must match the stored pages exactly.
    static const char* storedPageHead();
};
