#pragma once

#include <map>
#include <string>

class IParser;

// The shared definition parsers, by the keyword that dictionaries.cfg names.
// Dictionaries and result items keep plain pointers to them, so they must
// not outlive release().
class ParserRegistry
{
public:
    // Builds the registry on first use. An empty or unknown keyword (the
    // match is exact and case-sensitive) yields the shared NullParser.
    static IParser* getParser(const std::string& keyword);
    // Deletes every parser; the next getParser builds new ones.
    static void release();

private:
    static void fill();

    static std::map<std::string, IParser*>& parsers();
    static IParser*& sharedNullParser();
};
