/*
 * Converts a plain-text definition to HTML line by line, after removing each "||", and wraps the
 * paragraphs in one div.
 */
#include "Text2HtmlParser.h"

#include "StringUtils.h"

namespace {
// Digits must open the line and white space must follow directly: "12 casa" matches, "12. casa"
// does not.
const char* const kSenseNumberPattern = "^[0-9]+\\s";
const char* const kParagraph = "<p style=\"margin-left:2em; margin-bottom:-0.5em\">";
}

std::string Text2HtmlParser::parse(const std::string& definition, const std::string& /*entry*/)
{
    // An empty definition stays empty instead of becoming an empty div.
    if (definition.empty())
        return definition;

    const std::vector<std::string> lines =
        StringUtils::split(StringUtils::replaceAll(definition, "||", ""), "\n");

    std::string out;
    // Plain lines neither advance nor reset the count: "3 a", "note", "7 b" give sense 1, an
    // unnumbered paragraph and sense 2.
    int sense = 1;
    for (const std::string& line : lines) {
        if (StringUtils::regexMatches(line, kSenseNumberPattern)) {
            // The stored number is dropped: senses are renumbered in order.
            out += kParagraph;
            out += "<span class=\"eOrdenAcepLema\"><B> ";
            out += std::to_string(sense);
            out += ". </B></span><span class=\"eAcep\">";
            out += StringUtils::regexReplaceAll(line, "", kSenseNumberPattern);
            out += "</span></p>";
            ++sense;
        } else {
            out += kParagraph;
            out += "</p><p style=\"margin-left:2em; margin-bottom:-0.5em\"/>";
            out += kParagraph;
            out += line;
            out += "</p>";
        }
    }
    return "<div>" + out + "</div>";
}

std::string Text2HtmlParser::getName()
{
    return "Text2HtmlParser";
}
