/*
 * Pins the exact HTML, plain text and XML that a search response and its items render. The tests
 * fill items through a helper, add them to a response and compare whole strings, so a changed
 * blank, tag or order in a renderer fails here. A second helper builds the HTML expected for one
 * item, and the page tests place such fragments between the shared page head and the closing tags.
 * The last test checks that head on its own.
 */
#include "HidingLemmaParser.h"
#include "SearchResponse.h"
#include "SearchResultItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

SearchResultItem makeItem(const std::string& entry, const std::string& definition, const std::string& copyright,
                          const std::string& language = "es")
{
    SearchResultItem item;
    item.fill(copyright, entry, definition, "Dicc", language, "Diccionario general");
    return item;
}

std::string processingItemHtml(const std::string& entry, const std::string& definition, const std::string& copyright)
{
    return "<p style=\"margin-left:0em; margin-bottom:-0.5em\"><span class=\"eLema\"><B>" + entry + "</B></p>"
           + definition + "<br/><div id=\"copyright\">" + copyright + "</div>";
}

} // namespace

TEST(SearchResultItem, DefaultsAndFields)
{
    SearchResultItem item;
    EXPECT_EQ("", item.getEntry());
    // The text is entry, newline, definition, so two empty parts leave just the newline.
    EXPECT_EQ("\n", item.getText());
    ASSERT_NE(nullptr, item.getLemmaParser());

    item.fill("© Ed", "casa", "<b>edificio</b>", "Dicc", "es", "Diccionario general");
    EXPECT_EQ("casa\n<b>edificio</b>", item.getText());
    EXPECT_EQ("© Ed", item.getCopyright());
    EXPECT_EQ("Dicc", item.getShortDesc());
    EXPECT_EQ("Diccionario general", item.getDictionaryDescription());
    EXPECT_TRUE(item.isLanguage("es"));
    EXPECT_FALSE(item.isLanguage("ES"));
    item.setLanguage("en");
    EXPECT_TRUE(item.isLanguage("en"));

    const SearchResultItem copy = item;
    // Copying an item copies the pointer to its lemma parser, so both items share one parser.
    EXPECT_EQ(item.getLemmaParser(), copy.getLemmaParser());
    EXPECT_EQ(item.getText(), copy.getText());
}

TEST(SearchResultItem, HtmlUsesItsLemmaParser)
{
    SearchResultItem item = makeItem("casa", "<i>edificio</i>", "© Ed");
    EXPECT_EQ(processingItemHtml("casa", "<i>edificio</i>", "© Ed"), item.toHtml());

    HidingLemmaParser hiding;
    // The item gets the address of a local object, so the caller keeps ownership and the parser
    // must live as long as the item renders with it.
    item.setLemmaParser(&hiding);
    EXPECT_EQ(hiding.header("casa", "Diccionario general") + "<i>edificio</i>" + hiding.footer("© Ed", "es"),
              item.toHtml());
}

TEST(SearchResponse, EmptyResponseRenderings)
{
    SearchResponse response("casa", "0", "ignored message");
    // Without items there is no page at all, not even the head.
    EXPECT_EQ("", response.toHtml());
    EXPECT_EQ("casa\n||", response.toText());
    EXPECT_EQ("<?xml version=\"1.0\"?>\n"
              "<response>\n"
              "\t<word>casa</word>\n"
              "\t<outputCode>0</outputCode>\n"
              "\t<errorMsg />\n"
              "\t<results />\n"
              "</response>\n",
              response.toXml());

    // An empty word still gets an opening and a closing tag, unlike the empty message and results,
    // which collapse to one tag.
    SearchResponse noWord("", "0", "");
    EXPECT_EQ("\n||", noWord.toText());
    EXPECT_NE(std::string::npos, noWord.toXml().find("\t<word></word>\n"));
}

TEST(SearchResponse, ResponseWithItemsRenderings)
{
    SearchResponse response("casa", "0", "");
    response.addResults({makeItem("casa", "<b>edificio</b> & más", "© Ed")});
    // A second call appends to the earlier results instead of replacing them.
    response.addResults({makeItem("casas", "plural", "")});
    ASSERT_EQ(2u, response.getResults().size());
    EXPECT_EQ("casa", response.getResults()[0].getEntry());

    // Only the XML escapes the definition: <b> becomes &lt;b&gt; and & becomes &amp;, while the
    // accented letter stays as it is.
    EXPECT_EQ("<?xml version=\"1.0\"?>\n"
              "<response>\n"
              "\t<word>casa</word>\n"
              "\t<outputCode>0</outputCode>\n"
              "\t<errorMsg />\n"
              "\t<results>\n"
              "\t\t<item>\n"
              "\t\t\t<entry>casa</entry>\n"
              "\t\t\t<dictionaryDescription>Diccionario general</dictionaryDescription>\n"
              "\t\t\t<definition>&lt;b&gt;edificio&lt;/b&gt; &amp; más</definition>\n"
              "\t\t\t<copyright>© Ed</copyright>\n"
              "\t\t\t<shortDesc>Dicc</shortDesc>\n"
              "\t\t</item>\n"
              "\t\t<item>\n"
              "\t\t\t<entry>casas</entry>\n"
              "\t\t\t<dictionaryDescription>Diccionario general</dictionaryDescription>\n"
              "\t\t\t<definition>plural</definition>\n"
              "\t\t\t<copyright></copyright>\n"
              "\t\t\t<shortDesc>Dicc</shortDesc>\n"
              "\t\t</item>\n"
              "\t</results>\n"
              "</response>\n",
              response.toXml());

    // The first copyright runs straight into the second entry.
    EXPECT_EQ("casa\n<b>edificio</b> & más||\n© Edcasas\nplural||\n||", response.toText());

    EXPECT_EQ(SearchResponseBase::pageHead() + processingItemHtml("casa", "<b>edificio</b> & más", "© Ed")
                  + processingItemHtml("casas", "plural", "") + "</body></html>",
              response.toHtml());
}

TEST(SearchResponse, XmlTakesValuesUpToZeroByteAndKeepsOtherBytes)
{
    SearchResponse response("w", "0", "");
    // The explicit length 5 matters: built from the literal alone, the string would end at the
    // zero byte and hold just "ca".
    response.addResults({makeItem(std::string("ca\0sa", 5), "\xff\xfe", "")});
    const std::string xml = response.toXml();
    EXPECT_NE(std::string::npos, xml.find("<entry>ca</entry>"));
    EXPECT_NE(std::string::npos, xml.find("<definition>\xff\xfe</definition>"));
}

TEST(SearchResponse, PageHeadHasItsFixedShape)
{
    const std::string& head = SearchResponseBase::pageHead();
    // The size also counts the blanks that the comparison of the rules drops.
    EXPECT_EQ(1220u, head.size());
    EXPECT_EQ(0u, head.find("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><head><style>"));
    const std::string tail = "</style><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head>"
                             "<body bgcolor=\"#ffffff\">";
    // Stops the test here, since a shorter head would make the unsigned subtraction below wrap
    // around.
    ASSERT_GE(head.size(), tail.size());
    EXPECT_EQ(tail, head.substr(head.size() - tail.size()));
    EXPECT_EQ(std::string::npos, head.find_first_of("\r\n\t"));

    // The rules in order, blank runs aside.
    const std::string font = "font-family:ArialUnicodeMS,TITUSCyberbitBasic,LucidaSansUnicode;";
    const std::string rules =
        "body{text-align:left;" + font + "font-size:13pt}"
        "tr{text-align:left;" + font + "font-size:13pt;white-space:normal}"
        "td{text-align:left;" + font + "font-size:13pt;white-space:normal}"
        ".eLema{color:#0000FF;font-size:15pt}.eAbrv{color:#0000FF}.eAbrvNoEdit{color:#B3B3B3}"
        ".eGenero{color:#0000FF;font-size:15pt}"
        ".eEtimo{color:#008000;font-family:TITUSCyberbitBasic,ArialUnicodeMS,LucidaSansUnicode;font-size:13pt}"
        ".eAcep{color:#000000}.eEjemplo{color:#800080}.eFCompleja{color:#800000}.eOrtografia{color:#000000}"
        ".eMorfologia{color:#000000}.eOrdenAcepLema{color:#0000FF}.eOrdenAcepFC{color:#800000}"
        ".eRefLema{color:#FF0000}.eReferencia{color:#0000FF}";
    // Skips the 7 characters of the opening tag itself.
    const std::size_t start = head.find("<style>") + 7;
    std::string style = head.substr(start, head.find("</style>") - start);
    // This also removes blanks inside values, which is why the expected font names are written as
    // one word.
    style.erase(std::remove(style.begin(), style.end(), ' '), style.end());
    EXPECT_EQ(rules, style);
}
