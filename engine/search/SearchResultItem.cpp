#include "SearchResultItem.h"

#include "ILemmaParser.h"
#include "IParser.h"
#include "NullParser.h"
#include "StringUtils.h"

#include <pugixml.hpp>

namespace {
// The lemma parser of the parser for no keyword, which is the null parser.
// An item of its own keeps it, never destroyed, so that making an item (also
// after the engine's finalize) never fills the parser registry again.
ILemmaParser* defaultLemmaParser()
{
    static NullParser* const parser = new NullParser();
    return parser->getLemmaParser();
}
}

SearchResultItem::SearchResultItem()
    : lemmaParser(defaultLemmaParser())
{
}

void SearchResultItem::fill(const std::string& copyright_, const std::string& entry_,
                            const std::string& definition_, const std::string& shortDesc_,
                            const std::string& language_, const std::string& dictionaryDescription_)
{
    copyright = copyright_;
    entry = entry_;
    definition = definition_;
    shortDesc = shortDesc_;
    language = language_;
    dictionaryDescription = dictionaryDescription_;
}

void SearchResultItem::setLanguage(const std::string& code)
{
    language = code;
}

bool SearchResultItem::isLanguage(const std::string& code) const
{
    return language == code;
}

void SearchResultItem::setLemmaParser(ILemmaParser* parser)
{
    lemmaParser = parser;
}

std::string SearchResultItem::getText() const
{
    return entry + "\n" + definition;
}

std::string SearchResultItem::toHtml() const
{
    ILemmaParser* lemma = lemmaParser ? lemmaParser : defaultLemmaParser();
    return lemma->header(entry, dictionaryDescription) + definition
           + lemma->footer(copyright, language);
}

void SearchResultItem::writeXml(pugi::xml_node parent) const
{
    if (!parent)
        return;
    pugi::xml_node item = parent.append_child("item");
    StringUtils::appendTextChild(item, "entry", entry);
    StringUtils::appendTextChild(item, "dictionaryDescription", dictionaryDescription);
    StringUtils::appendTextChild(item, "definition", definition);
    StringUtils::appendTextChild(item, "copyright", copyright);
    StringUtils::appendTextChild(item, "shortDesc", shortDesc);
}
