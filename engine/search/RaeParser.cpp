/*
 * Turns a stored full HTML page into a fragment for a result page by deleting known pieces of
 * text. Nothing is parsed as HTML: a piece goes only where it occurs exactly as spelled here, and
 * a page that differs by one byte keeps it. The stages work on one string, from the document tags
 * through the repeated headword to the double bars and the style head.
 */
#include "RaeParser.h"

#include "StringUtils.h"

namespace {
// The head of the stored pages, byte for byte. The title keeps the pages'
// doubly encoded letters.
const char* const kStoredPageHead =
    "<head><style>body       \t{ text-align: left;\t     \t  font-family: Arial Unicode MS, TITUS Cyberbit Basic, Lucida Sans Unicode; \t     \t  font-size: 13pt }"
    "tr         \t{ text-align: left;\t     \t  font-family: Arial Unicode MS, TITUS Cyberbit Basic, Lucida Sans Unicode; \t     \t  font-size: 13pt;\t     \t  white-space: normal }"
    "td         \t{ text-align: left;\t     \t  font-family: Arial Unicode MS, TITUS Cyberbit Basic, Lucida Sans Unicode; \t     \t  font-size: 13pt;\t     \t  white-space: normal }"
    ".eLema     \t{ color: #0000FF; \t\t     \t  font-size: 15pt }"
    ".eAbrv     \t{ color: #0000FF }"
    ".eAbrvNoEdit \t{ color: #B3B3B3 }"
    ".eGenero     \t{ color: #0000FF;\t\t  font-size: 15pt }"
    ".eEtimo      \t{ color: #008000; \t  font-family: TITUS Cyberbit Basic, Arial Unicode MS, Lucida Sans Unicode; \t  font-size: 13pt }"
    ".eAcep       \t{ color: #000000 }"
    ".eEjemplo    \t{ color: #800080 }"
    ".eFCompleja  \t{ color: #800000 }"
    ".eOrtografia \t{ color: #000000 }"
    ".eMorfologia { color: #000000 }"
    ".eOrdenAcepLema\t{ color: #0000FF }"
    ".eOrdenAcepFC \t{ color: #800000 }"
    ".eRefLema     \t{ color: #FF0000 }"
    ".eReferencia   \t{ color: #0000FF }"
    "</style>"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
    "<meta http-equiv=\"Expires\" content=\"0\">"
    "<meta http-equiv=\"Pragma\" content=\"no-cache\">"
    "<meta http-equiv=\"Cache-Control\" content=\"no-cache\">"
    "<title>Real Academia EspaÃ±ola. Diccionario Usual. 22.Âª ediciÃ³n.</title></head>";
}

// The entry has to be the page's own headword: for casa the paragraph naming casa goes, while one
// naming casas stays.
std::string RaeParser::parse(const std::string& definition, const std::string& entry)
{
    static const char* const kFixedParts[] = {
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
        "<html>",
        "</html>",
        "<body bgcolor=\"#ffffff\">",
        "</body>",
    };
    std::string text = definition;
    // Tags are matched with their attributes, so a body tag with another colour stays in the text.
    for (const char* part : kFixedParts)
        text = StringUtils::replaceAll(text, part, "");
    // The page repeats the headword; the result page shows its own.
    text = StringUtils::replaceAll(
        text,
        "<p style=\"margin-left:0em; margin-bottom:-0.5em\"><span class=\"eLema\"><B>" + entry
            + "</B></span><span class=\"eLema\"><b>.</b></span></p>",
        "");
    // Leaves the blanks around the bars: a || b becomes a and b with two blanks between. Runs
    // after the headword step, which would otherwise miss an entry that itself contains the bars.
    text = StringUtils::replaceAll(text, "||", "");
    // The head is still whole at this point, as none of the pieces removed before occurs in it.
    text = StringUtils::replaceAll(text, kStoredPageHead, "");
    return text;
}

std::string RaeParser::getName()
{
    return "RaeParser";
}

// Points to a string literal that lasts for the whole run; callers must not free it.
const char* RaeParser::storedPageHead()
{
    return kStoredPageHead;
}
