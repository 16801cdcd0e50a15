/*
 * Renders a response as plain text, as an XML document or as an HTML page. Each form fetches its
 * data anew through the virtual getters, and toXml goes through writeXml, which can equally hang
 * the response under a node of a larger document. An empty result list is handled per form: the
 * text falls back to the searched word, the HTML is an empty string, and the XML keeps an empty
 * results element.
 */
#include "SearchResponseBase.h"

#include "SearchResultItem.h"
#include "StringUtils.h"

#include <pugixml.hpp>

#include <sstream>

namespace {
// One line, 1,220 characters: the application tests for "<!DOCTYPE" and
// inserts its own handler into the body tag, which must stay as it is.
const std::string kPageHead =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"
    "<html><head><style>"
    "body            { text-align: left;  font-family: Arial Unicode MS, TITUS Cyberbit Basic, Lucida Sans Unicode;  font-size: 13pt }"
    "tr              { text-align: left;  font-family: Arial Unicode MS, TITUS Cyberbit Basic, Lucida Sans Unicode;  font-size: 13pt;  white-space: normal }"
    "td              { text-align: left;  font-family: Arial Unicode MS, TITUS Cyberbit Basic, Lucida Sans Unicode;  font-size: 13pt;  white-space: normal }"
    ".eLema          { color: #0000FF; font-size: 15pt }"
    ".eAbrv          { color: #0000FF }"
    ".eAbrvNoEdit    { color: #B3B3B3 }"
    ".eGenero        { color: #0000FF; font-size: 15pt }"
    ".eEtimo         { color: #008000; font-family: TITUS Cyberbit Basic, Arial Unicode MS, Lucida Sans Unicode; font-size: 13pt }"
    ".eAcep          { color: #000000 }"
    ".eEjemplo       { color: #800080 }"
    ".eFCompleja     { color: #800000 }"
    ".eOrtografia    { color: #000000 }"
    ".eMorfologia    { color: #000000 }"
    ".eOrdenAcepLema { color: #0000FF }"
    ".eOrdenAcepFC   { color: #800000 }"
    ".eRefLema       { color: #FF0000 }"
    ".eReferencia    { color: #0000FF }"
    "</style><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head>"
    "<body bgcolor=\"#ffffff\">";
}

const std::string& SearchResponseBase::pageHead()
{
    return kPageHead;
}

std::string SearchResponseBase::toText() const
{
    const std::vector<SearchResultItem> results = getResults();
    std::string text;
    if (results.empty()) {
        text = getWord() + "\n";
    } else {
        for (const SearchResultItem& item : results)
            text += item.getText() + "||\n" + item.getCopyright();
    }
    return text + "||";
}

std::string SearchResponseBase::toXml() const
{
    pugi::xml_document doc;
    writeXml(doc);
    // Since format_no_declaration is not set, pugixml puts an XML declaration before the response
    // element.
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_indent);
    return out.str();
}

std::string SearchResponseBase::toHtml() const
{
    const std::vector<SearchResultItem> results = getResults();
    if (results.empty())
        return std::string();
    // The page is made at its size once: growing it by each item copied
    // every large page several times.
    static const std::string kPageTail = "</body></html>";
    // The items are rendered before the page is put together, because their lengths are needed for
    // the reserve below; each toHtml therefore runs just once.
    std::vector<std::string> items;
    items.reserve(results.size());
    std::size_t size = kPageHead.size() + kPageTail.size();
    for (const SearchResultItem& item : results) {
        items.push_back(item.toHtml());
        size += items.back().size();
    }
    std::string html;
    html.reserve(size);
    html += kPageHead;
    for (const std::string& item : items)
        html += item;
    html += kPageTail;
    return html;
}

void SearchResponseBase::writeXml(pugi::xml_node parent) const
{
    // With a null node there is nowhere to append, so the results are not even fetched.
    if (!parent)
        return;
    pugi::xml_node response = parent.append_child("response");
    StringUtils::appendTextChild(response, "word", getWord());
    StringUtils::appendTextChild(response, "outputCode", getOutputCode());
    response.append_child("errorMsg");
    pugi::xml_node results = response.append_child("results");
    // getResults returns a temporary vector, which the range-for keeps alive until the loop ends.
    for (const SearchResultItem& item : getResults())
        item.writeXml(results);
}
