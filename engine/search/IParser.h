#pragma once

#include <string>

class ILemmaParser;

// Turns a stored definition into the fragment a result shows. Parsers are
// shared by every dictionary that names them and owned by ParserRegistry.
class IParser
{
public:
    // entry is the headword under which the definition was found.
    virtual std::string parse(const std::string& definition, const std::string& entry) = 0;
    virtual std::string getName() = 0;
    // Owned by the parser; lives as long as the parser.
    virtual ILemmaParser* getLemmaParser() = 0;
    virtual ~IParser() = default;
    // A new lemma parser owned by the caller.
    virtual ILemmaParser* createLemmaParser() = 0;
};
