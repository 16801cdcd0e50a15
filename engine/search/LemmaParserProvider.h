#pragma once

#include "IParser.h"

// Creates the parser's lemma parser on first request and keeps it.
class LemmaParserProvider : public IParser
{
public:
    LemmaParserProvider() = default;
    LemmaParserProvider(const LemmaParserProvider&) = delete;
    LemmaParserProvider& operator=(const LemmaParserProvider&) = delete;
    ~LemmaParserProvider() override;

    ILemmaParser* getLemmaParser() override;
    ILemmaParser* createLemmaParser() override;

private:
    ILemmaParser* lemmaParser = nullptr;
};
