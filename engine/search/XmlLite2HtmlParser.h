#pragma once

#include "LemmaParserProvider.h"

#include <memory>

namespace pugi { class xml_document; }

// The one-letter XML vocabulary of definitions as styled HTML. Its
// definitions carry their own headword, so its lemma parser hides the entry.
class XmlLite2HtmlParser : public LemmaParserProvider
{
public:
    XmlLite2HtmlParser();
    ~XmlLite2HtmlParser() override;

    std::string parse(const std::string& definition, const std::string& entry) override;
    std::string getName() override;
    ILemmaParser* createLemmaParser() override;

    // A pattern matching one element of that name with its content; group 1
    // is the content.
    static std::string buildElementPattern(const std::string& name);

private:
    // The definition being parsed; present only during parse.
    std::unique_ptr<pugi::xml_document> document;
};
