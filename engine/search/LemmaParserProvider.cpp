/*
 * Owns one lazily built lemma parser: callers of getLemmaParser borrow the pointer, while
 * createLemmaParser makes a new object on each call.
 */
#include "LemmaParserProvider.h"

#include "ProcessingLemmaParser.h"

LemmaParserProvider::~LemmaParserProvider()
{
    delete lemmaParser;
}

ILemmaParser* LemmaParserProvider::getLemmaParser()
{
    if (!lemmaParser)
        lemmaParser = createLemmaParser();
    return lemmaParser;
}

ILemmaParser* LemmaParserProvider::createLemmaParser()
{
    return new ProcessingLemmaParser();
}
