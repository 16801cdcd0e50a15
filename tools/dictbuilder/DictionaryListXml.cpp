/*
 * Serialises dictionary entries to XML with pugixml. build() grows the tree in the order the
 * elements are to appear, using one helper for each element that holds text, and then prints it
 * indented and without an XML declaration.
 */
#include "DictionaryListXml.h"

#include <pugixml.hpp>

#include <sstream>

namespace {

void addText(pugi::xml_node parent, const char* name, const std::string& text)
{
    // The text goes in as a character data node, so pugixml escapes it on saving and a name such
    // as "A & B" needs no preparation by the caller.
    parent.append_child(name).append_child(pugi::node_pcdata).set_value(text.c_str());
}

}  // namespace

std::string DictionaryListXml::build(const std::vector<Entry>& entries, const std::string& version)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("dictionaries");
    if (!version.empty()) {
        root.append_attribute("version") = version.c_str();
    }
    for (const Entry& entry : entries) {
        pugi::xml_node node = root.append_child("dictionary");
        addText(node, "id", entry.id);
        addText(node, "name", entry.name);
        addText(node, "copyright", entry.copyright);
        addText(node, "parser", entry.parser);
        addText(node, "dictionaryDescription", entry.description);
        // The element is written even when the entry has no languages; it is then empty.
        pugi::xml_node languages = node.append_child("languages");
        for (const std::string& language : entry.languages) {
            addText(languages, "language", language);
        }
        addText(node, "definitions", std::to_string(entry.definitions));
        addText(node, "translations", std::to_string(entry.translations));
    }
    std::ostringstream out;
    document.save(out, "  ", pugi::format_indent | pugi::format_no_declaration);
    return out.str();
}
