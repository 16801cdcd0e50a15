/*
 * Maps keywords to shared parser objects that it owns. The first getParser call fills the map and
 * builds a separate fallback; later calls return the same pointers until release deletes them.
 */
#include "ParserRegistry.h"

#include "NullParser.h"
#include "RaeParser.h"
#include "Text2HtmlParser.h"
#include "XmlLite2HtmlParser.h"
#include "XmlLite2TextParser.h"

std::map<std::string, IParser*>& ParserRegistry::parsers()
{
    // Never destroyed: parsers that outlive the process's last release()
    // stay reachable until exit.
    static auto* registered = new std::map<std::string, IParser*>();
    return *registered;
}

IParser*& ParserRegistry::sharedNullParser()
{
    static IParser* shared = nullptr;
    return shared;
}

// Must run on an empty map only, since assigning over an entry would lose the parser it holds.
void ParserRegistry::fill()
{
    std::map<std::string, IParser*>& registered = parsers();
    registered["text2html"] = new Text2HtmlParser();
    registered["xml2html"] = new XmlLite2HtmlParser();
    registered["rae"] = new RaeParser();
    registered["xml2text"] = new XmlLite2TextParser();
    // A different object from the shared fallback, so release can delete both.
    registered["nullparser"] = new NullParser();
}

IParser* ParserRegistry::getParser(const std::string& keyword)
{
    std::map<std::string, IParser*>& registered = parsers();
    if (registered.empty())
        fill();
    IParser*& shared = sharedNullParser();
    if (!shared)
        shared = new NullParser();

    const auto found = registered.find(keyword);
    return found == registered.end() ? shared : found->second;
}

void ParserRegistry::release()
{
    std::map<std::string, IParser*>& registered = parsers();
    for (auto& keywordAndParser : registered)
        delete keywordAndParser.second;
    // The empty map makes the next getParser refill it; left filled, it would hand out deleted
    // parsers.
    registered.clear();
    IParser*& shared = sharedNullParser();
    delete shared;
    shared = nullptr;
}
