/*
 * Strips a definition to plain text by regex replacements in a fixed order, each on the result of
 * the last: the headword goes with its content while its tags still mark it, and closing tags
 * become line feeds before the remaining tags are removed.
 */
#include "XmlLite2TextParser.h"

#include "StringUtils.h"

#include <re2/re2.h>

namespace {
// Compiled once, when the library is loaded.
const re2::RE2 kHeadword("<l>(.*?)</l>");
const re2::RE2 kReferenceBeforeSense("<\\/[rc]>([^<(.*?)>].*?)(<\\/[a]>)");
const re2::RE2 kParagraphEndInSense("([^<(.*?)>]*)?<\\/p>([[:alnum:]]*?)[[:blank:]]*<\\/a>");
const re2::RE2 kBlockEnd("<\\/[lpacrt]>");
const re2::RE2 kAnyTag("<(.*?)>");
}

std::string XmlLite2TextParser::parse(const std::string& definition, const std::string& /*entry*/)
{
    std::string text = StringUtils::regexReplaceAllCompiled(definition, "", kHeadword);
    text = StringUtils::regexReplaceAllCompiled(text, "\\1\\2", kReferenceBeforeSense);
    text = StringUtils::regexReplaceAllCompiled(text, "\\1\n\\2\n", kParagraphEndInSense);
    text = StringUtils::regexReplaceAllCompiled(text, "\n", kBlockEnd);
    text = StringUtils::regexReplaceAllCompiled(text, "", kAnyTag);
    // Only the first double line feed is shortened; later ones stay.
    return StringUtils::replaceFirst(text, "\n\n", "\n");
}

std::string XmlLite2TextParser::getName()
{
    return "XmlLite2TextParser";
}
