#pragma once

#include "LemmaParserProvider.h"

// Plain text, one line per paragraph; a line that starts with a number and
// a white-space character is a sense and gets the running sense number.
class Text2HtmlParser : public LemmaParserProvider
{
public:
    std::string parse(const std::string& definition, const std::string& entry) override;
    std::string getName() override;
};
