/*
 * Serves as the parser that ParserRegistry returns for keywords it has not registered.
 */
#pragma once

#include "LemmaParserProvider.h"

// Passes definitions through unchanged.
class NullParser : public LemmaParserProvider
{
public:
    std::string parse(const std::string& definition, const std::string& entry) override;
    std::string getName() override;
};
