#pragma once

#include "LemmaParserProvider.h"

// The one-letter XML vocabulary of definitions as plain text: headword
// elements go, closing tags of paragraphs and senses become line feeds.
class XmlLite2TextParser : public LemmaParserProvider
{
public:
    std::string parse(const std::string& definition, const std::string& entry) override;
    std::string getName() override;
};
