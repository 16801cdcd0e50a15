#pragma once

#include "BaseXmlSerializable.h"

#include <string>

class ILemmaParser;

// One definition found in one dictionary. Copies share the lemma parser,
// which belongs to the parser registry.
class SearchResultItem : public BaseXmlSerializable
{
public:
    // Empty texts; the lemma parser of the shared NullParser.
    SearchResultItem();

    void fill(const std::string& copyright, const std::string& entry, const std::string& definition,
              const std::string& shortDesc, const std::string& language,
              const std::string& dictionaryDescription);

    void setLanguage(const std::string& code);
    // Exact, case-sensitive.
    bool isLanguage(const std::string& code) const;
    void setLemmaParser(ILemmaParser* parser);

    const std::string& getEntry() const { return entry; }
    const std::string& getDefinition() const { return definition; }
    const std::string& getCopyright() const { return copyright; }
    const std::string& getShortDesc() const { return shortDesc; }
    const std::string& getDictionaryDescription() const { return dictionaryDescription; }
    const std::string& getLanguage() const { return language; }
    ILemmaParser* getLemmaParser() const { return lemmaParser; }

    // Entry, line feed, definition.
    std::string getText() const;
    // Lemma header, the definition unchanged, lemma footer.
    std::string toHtml() const;
    // <item> with entry, dictionaryDescription, definition, copyright, shortDesc.
    void writeXml(pugi::xml_node parent) const override;

private:
    std::string entry;
    std::string definition;
    std::string copyright;
    std::string shortDesc;
    std::string dictionaryDescription;
    std::string language;
    ILemmaParser* lemmaParser;
};
