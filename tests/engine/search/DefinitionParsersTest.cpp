/*
 * Checks the parsers that turn a stored definition into HTML or plain text, the lemma parsers that
 * put a header and footer around it, and the registry that picks a parser by keyword. Most parser
 * tests hand a table of definition, entry and expected text to one shared runner, and small
 * helpers build the repeated markup of the expected strings. The registry tests work on parsers
 * that the registry keeps between calls, so they compare pointers as well as names, and the last
 * one releases them and has them built again.
 */
#include "HidingLemmaParser.h"
#include "IParser.h"
#include "NullParser.h"
#include "ParserRegistry.h"
#include "ProcessingLemmaParser.h"
#include "RaeParser.h"
#include "Text2HtmlParser.h"
#include "XmlLite2HtmlParser.h"
#include "XmlLite2TextParser.h"
#include "ZeltoDeployment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The entry is the headword being shown; several parsers compare it with the definition to cut a
// repeated headword. The name appears in the failure message to tell the rows apart.
struct ParseCase
{
    const char* name;
    std::string definition;
    std::string entry;
    std::string expected;
};

// One parser instance serves all rows in turn, so anything it kept from one definition, such as a
// sense counter, would spoil a later row.
void runTable(IParser& parser, const std::vector<ParseCase>& cases)
{
    for (const ParseCase& c : cases)
        EXPECT_EQ(c.expected, parser.parse(c.definition, c.entry)) << c.name;
}

const std::string kPara = "<p style=\"margin-left:2em; margin-bottom:-0.5em\">";
// Built from kPara, which must stay defined above it, because constants of one source file are
// initialised in the order they are written. The text ends with an open paragraph: a row adds the
// line's own text and the closing "</p>".
const std::string kPlainLinePrefix = kPara + "</p><p style=\"margin-left:2em; margin-bottom:-0.5em\"/>" + kPara;

// The number is the one the parser should give, not the one in the stored text: "7 familia" as
// second sense is expected as sense(2, "familia").
std::string sense(int n, const std::string& text)
{
    return kPara + "<span class=\"eOrdenAcepLema\"><B> " + std::to_string(n)
           + ". </B></span><span class=\"eAcep\">" + text + "</span></p>";
}

// Opens the frame that XmlLite2HtmlParser puts around its result, even an empty one; each expected
// string closes it with "</div>".
const std::string kDivStart =
    "<div style=\"font-family:Verdana,Arial,Helvetica,sans-serif;line-height:15px;font-size:80%;\">";

} // namespace

TEST(NullParser, ReturnsDefinitionUnchanged)
{
    NullParser parser;
    // The second row holds the entry and a "||" separator on purpose of contrast: the other
    // parsers would cut or rewrite such text, this one hands it back byte for byte.
    runTable(parser, {
                         {"empty", "", "x", ""},
                         {"markup", "<b>casa</b>||\n", "casa", "<b>casa</b>||\n"},
                         {"invalid utf-8", "\xff\xfe\xc3", "", "\xff\xfe\xc3"},
                     });
    EXPECT_EQ("NullParser", parser.getName());
}

TEST(Text2HtmlParser, NumbersSensesAndWrapsOtherLines)
{
    Text2HtmlParser parser;
    // A line is a sense when digits are followed by white space; just that one white-space
    // character goes with the number, so "2  dos" keeps a leading blank. The counter skips plain
    // lines: 1, plain, 7 comes out as 1, plain, 2. Removing "||" joins its neighbours, which turns
    // "1 a||b||" into "ab".
    runTable(parser,
             {
                 {"empty stays empty", "", "casa", ""},
                 {"senses renumbered, plain line between",
                  "1 edificio\nsin número\n7 familia", "casa",
                  "<div>" + sense(1, "edificio") + kPlainLinePrefix + "sin número</p>" + sense(2, "familia")
                      + "</div>"},
                 {"digits followed by a letter are no sense", "12abc", "", "<div>" + kPlainLinePrefix + "12abc</p></div>"},
                 {"tab after the number is white space", "3\tuno", "", "<div>" + sense(1, "uno") + "</div>"},
                 {"only one white-space character is removed", "2  dos", "", "<div>" + sense(1, " dos") + "</div>"},
                 {"list separators removed, empty lines dropped", "\n\n1 a||b||\n\n", "",
                  "<div>" + sense(1, "ab") + "</div>"},
                 {"only separators leave an empty div", "||||", "", "<div></div>"},
                 {"invalid utf-8 passes through", "1 \xff\xc3", "", "<div>" + sense(1, "\xff\xc3") + "</div>"},
             });
    EXPECT_EQ("Text2HtmlParser", parser.getName());
}

TEST(RaeParser, StoredHeadHasItsExactShape)
{
    const std::string head = RaeParser::storedPageHead();
    // The sizes guard the exact bytes, because the parser removes the head by exact comparison and
    // a changed blank or tab would leave it in the output.
    EXPECT_EQ(1382u, head.size());
    EXPECT_EQ(39, std::count(head.begin(), head.end(), '\t'));
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. The title has six
    // of them, two for each of its three doubly encoded letters, hence 1382 - 6 = 1376.
    const auto characters = std::count_if(head.begin(), head.end(),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    EXPECT_EQ(1376, characters);
    EXPECT_EQ(0u, head.find("<head><style>body       \t{ text-align: left;"));
    // The accented letters are expected in doubly encoded form: the UTF-8 bytes C3 B1 of an "ñ"
    // were each encoded again, giving C3 83 C2 B1.
    EXPECT_NE(std::string::npos, head.find("<title>Real Academia Espa\xC3\x83\xC2\xB1ola. Diccionario Usual. 22.\xC3\x82\xC2\xAA edici\xC3\x83\xC2\xB3n.</title></head>"));
}

TEST(RaeParser, StripsPageFrameHeadwordAndHead)
{
    RaeParser parser;
    const std::string head = RaeParser::storedPageHead();
    const std::string doctype = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">";
    const std::string lemma = "<p style=\"margin-left:0em; margin-bottom:-0.5em\"><span class=\"eLema\"><B>casa</B>"
                              "</span><span class=\"eLema\"><b>.</b></span></p>";
    const std::string body = "<p class=\"eAcep\">1. Edificio.</p>";
    std::string headOneBlankMore = head;
    // The head starts with "<head><style>body", so the first "body" is at offset 13 and the extra
    // blank goes in at 17, into the run of blanks that follows it.
    headOneBlankMore.insert(headOneBlankMore.find("body") + 4, " ");

    // In the third row the html tags still go while the altered head stays, so the pieces of the
    // frame are removed independently. The lemma paragraph is cut when its headword equals the
    // entry: "casa" goes for "casa" but stays for "cosa".
    runTable(parser,
             {
                 {"whole page",
                  doctype + "<html>" + head + "<body bgcolor=\"#ffffff\">" + lemma + body + "||</body></html>",
                  "casa", body},
                 {"headword of another entry stays", lemma + body, "cosa", lemma + body},
                 {"head differing by one blank stays", "<html>" + headOneBlankMore + body + "</html>", "casa",
                  headOneBlankMore + body},
                 {"empty", "", "casa", ""},
             });
    EXPECT_EQ("RaeParser", parser.getName());
}

TEST(XmlLite2TextParser, ReducesVocabularyToLines)
{
    XmlLite2TextParser parser;
    // In the first row the headword element goes whole, and each closing t and a becomes a line
    // feed: "uno\n\ndos\n\n". The first doubled line feed is then reduced and the last one kept,
    // giving "uno\ndos\n\n". A closing c adds no line feed, so "k" and "m" join to "km".
    runTable(parser,
             {
                 {"headword removed, closing tags become line feeds, first doubled line feed reduced",
                  "<l>casa</l><a><t>uno</t></a><a><t>dos</t></a>", "casa", "uno\ndos\n\n"},
                 {"headword across lines is not removed whole", "<l>a\nb</l>x", "", "a\nb\nx"},
                 {"paragraph end inside a sense", "<a><p>x</p>y</a>", "", "x\ny\n"},
                 {"reference end before text in a sense", "<a><c>k</c>m</a>", "", "km\n"},
                 {"other tags dropped", "<result><s>a</s><i>b</i></result>", "", "ab"},
                 {"malformed", "<l>abc", "", "abc"},
                 {"empty", "", "", ""},
                 {"invalid utf-8", "<t>\xff\xfe</t>", "", "\xff\xfe\n"},
             });
    EXPECT_EQ("XmlLite2TextParser", parser.getName());
}

TEST(XmlLite2HtmlParser, RewritesVocabularyIntoStyledHtml)
{
    XmlLite2HtmlParser parser;
    // Starts with a blank, so it can follow a bare tag name as well as an attribute that is
    // already there.
    const std::string pStyle = " style=\"margin-top: 10px;margin-bottom: 10px;\"";
    // Well-formed input is parsed and written out again, which is why "&amp;" survives as "&amp;".
    // Input that does not parse is placed in the frame as stored, without escaping and without the
    // bare span that plain "casa" gets.
    runTable(parser,
             {
                 {"text without markup gets a bare span", "casa", "casa", kDivStart + "<span>casa</span></div>"},
                 {"t inside a is a span, t elsewhere a p; result unwrapped",
                  "<result><a><t>x</t></a><t>y</t></result>", "",
                  kDivStart + "<p" + pStyle + "><span style=\"color:#233D94;font-size:1.25em;margin:10px 0;"
                      "text-align:left;font-size:1.15em;font-weight:bold;\">x</span></p>"
                      "<p style=\"color:#233D94;font-size:1.25em;margin:10px 0;&#09;text-align:left;font-size:1.15em;"
                      "font-weight:bold;\">y</p></div>"},
                 {"c children wrapped in b", "<c>a<i>b</i></c>", "",
                  kDivStart + "<p style=\"color:maroon;margin-top: 10px;margin-bottom: 10px;\"><b>a<i>b</i></b></p></div>"},
                 {"i in s, then s wrapped in i", "<s><i>x</i></s>", "",
                  kDivStart + "<span style=\"color:#777777;\"><i><span style=\"font-style:normal;\">x</span></i>"
                      "</span></div>"},
                 {"headword with its title", "<l>casa<t>n.</t></l>", "",
                  kDivStart + "<p style=\"color:#233D94;font-size:1.25em;margin:10px 0;text-align:left;"
                      "font-weight:bold;margin-top: 10px;margin-bottom: 10px;\">casa<span style=\"color:#233D94;"
                      "font-size:1.25em;margin:10px 0;text-align:left;font-size:0.75em;font-weight:bold;\">n."
                      "</span></p></div>"},
                 {"existing style kept, another appended", "<p style=\"x\">a</p>", "",
                  kDivStart + "<p style=\"x\"" + pStyle + ">a</p></div>"},
                 {"superscript, subscript, unknown elements kept", "<sp>2</sp><sb>3</sb><br/>", "",
                  kDivStart + "<sup style=\"line-height:0em;\">2</sup><sub style=\"line-height:0em;\">3</sub>"
                      "<br/></div>"},
                 {"text is re-escaped", "<n>a &amp; b</n>", "",
                  kDivStart + "<span style=\"color:#233D94;\">a &amp; b</span></div>"},
                 {"empty", "", "", kDivStart + "</div>"},
                 {"malformed keeps the stored text", "<l>casa</l><a>x", "", kDivStart + "<l>casa</l><a>x</div>"},
                 {"not xml at all", "a < b", "", kDivStart + "a < b</div>"},
             });
    EXPECT_EQ("XmlLite2HtmlParser", parser.getName());
}

TEST(XmlLite2HtmlParser, BuildsElementPattern)
{
    EXPECT_EQ("<result>(.*?[^<result>].*?)<\\/result>", XmlLite2HtmlParser::buildElementPattern("result"));
}

TEST(LemmaParsers, ProcessingShowsEntryAndCopyright)
{
    // This parser takes the entry for its header and ignores the description, and its footer
    // ignores the language. HidingLemmaParser does the reverse on both counts.
    ProcessingLemmaParser lemma;
    EXPECT_EQ("<p style=\"margin-left:0em; margin-bottom:-0.5em\"><span class=\"eLema\"><B>casa</B></p>",
              lemma.header("casa", "Diccionario"));
    EXPECT_EQ("<br/><div id=\"copyright\">© Editorial</div>", lemma.footer("© Editorial", "es"));
}

TEST(LemmaParsers, HidingShowsDescriptionAndPoweredByLine)
{
    HidingLemmaParser lemma;
    EXPECT_EQ("<div style=\"font-family: Verdana,Arial,Helvetica,sans-serif; font-size: 0.7em; margin: 6px 0pt; "
              "padding: 0pt; text-align: left; color: rgb(19, 94, 175);\">Diccionario General</div>",
              lemma.header("casa", "Diccionario General"));

    const std::string start = "<div style=\"font-family: Verdana,Arial,Helvetica,sans-serif; font-size: 0.7em; "
                              "margin: 6px 0pt; padding: 0pt; text-align: left; color: rgb(102, 102, 102);\"><br />"
                              "© Ed<br />";
    // Taken from the constant the footer uses, so a change of the notice needs no change here.
    const std::string notice = ZeltoDeployment::kCopyrightNotice;
    struct Row { const char* language; std::string poweredBy; };
    // The language is matched exactly: "es" selects the Spanish line, while "ES" and the empty
    // code fall back to the English one.
    const Row rows[] = {
        {"es", "Tecnología Zelto - " + notice},
        {"ES", "Powered by Zelto - " + notice},
        {"en", "Powered by Zelto - " + notice},
        {"", "Powered by Zelto - " + notice},
    };
    for (const Row& row : rows)
        EXPECT_EQ(start + row.poweredBy + "</div><hr/>", lemma.footer("© Ed", row.language)) << row.language;
}

TEST(ParserRegistry, KeywordsSelectParsersExactly)
{
    struct Row { const char* keyword; const char* name; };
    const Row rows[] = {
        {"text2html", "Text2HtmlParser"}, {"xml2html", "XmlLite2HtmlParser"}, {"rae", "RaeParser"},
        {"xml2text", "XmlLite2TextParser"}, {"nullparser", "NullParser"}, {"", "NullParser"},
        {"TEXT2HTML", "NullParser"}, {"unknown", "NullParser"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.name, ParserRegistry::getParser(row.keyword)->getName()) << row.keyword;

    // Keywords without a parser, the empty one and "XML2HTML" among them, share a single fallback
    // NullParser. It is a different object from the one registered as "nullparser", although both
    // report the same name.
    IParser* shared = ParserRegistry::getParser("");
    EXPECT_EQ(shared, ParserRegistry::getParser("XML2HTML"));
    EXPECT_NE(shared, ParserRegistry::getParser("nullparser"));
    EXPECT_EQ(ParserRegistry::getParser("rae"), ParserRegistry::getParser("rae"));
}

TEST(ParserRegistry, LemmaParserKindFollowsParser)
{
    const char* processing[] = {"text2html", "rae", "xml2text", "nullparser", ""};
    // The cast yields null for a lemma parser of another kind, so it tests the type. Asking twice
    // must give the same pointer: the parser keeps its lemma parser rather than making one per
    // call.
    for (const char* keyword : processing) {
        IParser* parser = ParserRegistry::getParser(keyword);
        EXPECT_NE(nullptr, dynamic_cast<ProcessingLemmaParser*>(parser->getLemmaParser())) << keyword;
        EXPECT_EQ(parser->getLemmaParser(), parser->getLemmaParser()) << keyword;
    }
    IParser* xml = ParserRegistry::getParser("xml2html");
    EXPECT_NE(nullptr, dynamic_cast<HidingLemmaParser*>(xml->getLemmaParser()));
}

TEST(ParserRegistry, RebuildsAfterRelease)
{
    // Builds the parser and its lemma parser first, so that the release has something to drop.
    // After it the parser is fetched anew; no pointer from before is used again.
    ParserRegistry::getParser("xml2html")->getLemmaParser();
    ParserRegistry::release();
    ParserRegistry::release();  // twice is harmless
    IParser* rebuilt = ParserRegistry::getParser("xml2html");
    ASSERT_NE(nullptr, rebuilt);
    EXPECT_EQ("XmlLite2HtmlParser", rebuilt->getName());
    EXPECT_NE(nullptr, dynamic_cast<HidingLemmaParser*>(rebuilt->getLemmaParser()));
    // The fallback parser must come back after a release too, not just those with a keyword.
    EXPECT_EQ("NullParser", ParserRegistry::getParser("")->getName());
}
