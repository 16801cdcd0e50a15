/*
 * Turns a definition into HTML by loading it as an XML tree, editing the tree with an ordered
 * table of rename and wrap steps, and saving it as text inside a styled div. Each step sees the
 * names left by those before it. If the XML cannot be parsed, the definition goes into the div
 * unchanged. The tree is a member, so one object can handle only one parse call at a time.
 */
#include "XmlLite2HtmlParser.h"

#include "HidingLemmaParser.h"
#include "StringUtils.h"

#include <pugixml.hpp>

#include <sstream>

namespace {

struct RewriteStep
{
    enum Kind { Rename, Wrap };
    Kind kind;
    const char* context;   // rename: ancestor element, or null for anywhere
    const char* selector;  // rename: element name; wrap: XPath
    const char* newName;
    const char* style;     // rename only
};

// Applied in this order: a renamed element no longer matches its old name.
const RewriteStep kSteps[] = {
    {RewriteStep::Rename, nullptr, "p", "p", "margin-top: 10px;margin-bottom: 10px;"},
    {RewriteStep::Wrap, nullptr, "//c", "b", nullptr},
    {RewriteStep::Rename, "l", "i", "i", "font-size:0.75em;font-weight:normal;"},
    {RewriteStep::Rename, "s", "i", "span", "font-style:normal;"},
    {RewriteStep::Wrap, nullptr, "//s", "i", nullptr},
    {RewriteStep::Rename, "a", "r", "span", "color:maroon;"},
    {RewriteStep::Rename, "a", "c", "span", "color:maroon;"},
    {RewriteStep::Rename, "t", "m", "span", "color:green;font-size:0.90em;font-weight:normal;"},
    {RewriteStep::Rename, "a", "t", "span",
     "color:#233D94;font-size:1.25em;margin:10px 0;text-align:left;font-size:1.15em;font-weight:bold;"},
    {RewriteStep::Rename, "l", "t", "span",
     "color:#233D94;font-size:1.25em;margin:10px 0;text-align:left;font-size:0.75em;font-weight:bold;"},
    {RewriteStep::Rename, "l", "c2", "span", "color:maroon;font-size:0.75em;font-weight:normal;"},
    {RewriteStep::Rename, "l", "m", "span", "color:green;font-size:0.75em;font-weight:normal;"},
    {RewriteStep::Rename, nullptr, "a", "p", "margin-top: 10px;margin-bottom: 10px;"},
    {RewriteStep::Rename, nullptr, "l", "p",
     "color:#233D94;font-size:1.25em;margin:10px 0;text-align:left;font-weight:bold;"
     "margin-top: 10px;margin-bottom: 10px;"},
    {RewriteStep::Rename, nullptr, "c", "p", "color:maroon;margin-top: 10px;margin-bottom: 10px;"},
    {RewriteStep::Rename, nullptr, "r", "p", "color:maroon;margin-top: 10px;margin-bottom: 10px;"},
    {RewriteStep::Rename, nullptr, "t", "p",
     "color:#233D94;font-size:1.25em;margin:10px 0;\ttext-align:left;font-size:1.15em;font-weight:bold;"},
    {RewriteStep::Rename, nullptr, "c2", "span", "color:maroon;"},
    {RewriteStep::Rename, nullptr, "nl", "span", "color:#000000;font-size:0.75em;font-weight:normal;"},
    {RewriteStep::Rename, nullptr, "m", "span", "color:green;font-weight:normal;"},
    {RewriteStep::Rename, nullptr, "n", "span", "color:#233D94;"},
    {RewriteStep::Rename, nullptr, "s", "span", "color:#777777;"},
    {RewriteStep::Rename, nullptr, "sp", "sup", "line-height:0em;"},
    {RewriteStep::Rename, nullptr, "sb", "sub", "line-height:0em;"},
};

const char* const kOuterDivStart =
    "<div style=\"font-family:Verdana,Arial,Helvetica,sans-serif;line-height:15px;font-size:80%;\">";

void renameElements(pugi::xml_document& doc, const RewriteStep& step)
{
    // Context l and selector i give //l//i, which finds i at any depth below l. The matches are
    // collected before the loop starts, so renaming them does not disturb it.
    std::string xpath = "//";
    if (step.context) {
        xpath += step.context;
        xpath += "//";
    }
    xpath += step.selector;
    for (const pugi::xpath_node& selected : doc.select_nodes(xpath.c_str())) {
        pugi::xml_node element = selected.node();
        element.set_name(step.newName);
        // Appended even when the element has a style already.
        element.append_attribute("style").set_value(step.style);
    }
}

void wrapChildren(pugi::xml_document& doc, const RewriteStep& step)
{
    for (const pugi::xpath_node& selected : doc.select_nodes(step.selector)) {
        pugi::xml_node node = selected.node();
        // With children x and y the list becomes x, y, b; moving the first child until b itself is
        // first leaves b holding x and y in their old order. An element without children gets an
        // empty wrapper.
        pugi::xml_node wrapper = node.append_child(step.newName);
        while (node.first_child() != wrapper)
            wrapper.append_move(node.first_child());
    }
}

} // namespace

// Defined here because the header only declares pugi::xml_document, and unique_ptr needs the full
// type to delete it.
XmlLite2HtmlParser::XmlLite2HtmlParser() = default;
XmlLite2HtmlParser::~XmlLite2HtmlParser() = default;

std::string XmlLite2HtmlParser::parse(const std::string& definition, const std::string& /*entry*/)
{
    // Bare text has no root element and pugixml would reject it, so it gets a span. An empty
    // definition fails to load and yields an empty div.
    std::string source = definition;
    if (!source.empty() && source.find('<') == std::string::npos)
        source = "<span>" + source + "</span>";

    document = std::make_unique<pugi::xml_document>();
    // Frees the tree on each way out of parse, the early return and an exception included.
    struct DropDocument
    {
        std::unique_ptr<pugi::xml_document>& doc;
        ~DropDocument() { doc.reset(); }
    } dropDocument{document};

    const pugi::xml_parse_result parsed = document->load_string(source.c_str());
    if (!parsed) {
        // What survives a failed parse can be a fragment of the definition
        // or nothing at all; the stored text loses nothing.
        return kOuterDivStart + definition + "</div>";
    }

    // Steps with a context run before the step that renames that context. For a c holding x inside
    // an a, x is first wrapped in b, then c becomes a maroon span because a still has its name,
    // and later a becomes a p. The step for p comes first, so these new p elements do not get its
    // style as well.
    for (const RewriteStep& step : kSteps) {
        if (step.kind == RewriteStep::Rename)
            renameElements(*document, step);
        else
            wrapChildren(*document, step);
    }

    std::ostringstream saved;
    // Raw format adds no line breaks or indents between elements. pugixml writes a declaration in
    // front, which the next line takes off.
    document->save(saved, "", pugi::format_raw);
    std::string text = StringUtils::replaceFirst(saved.str(), "<?xml version=\"1.0\"?>", "");
    text = StringUtils::regexReplaceAll(text, "\\1", buildElementPattern("result"));
    return kOuterDivStart + text + "</div>";
}

std::string XmlLite2HtmlParser::getName()
{
    return "XmlLite2HtmlParser";
}

ILemmaParser* XmlLite2HtmlParser::createLemmaParser()
{
    return new HidingLemmaParser();
}

std::string XmlLite2HtmlParser::buildElementPattern(const std::string& name)
{
    // The name goes in unescaped, so it must hold no characters that are special in a regex.
    return "<" + name + ">(.*?[^<" + name + ">].*?)<\\/" + name + ">";
}
