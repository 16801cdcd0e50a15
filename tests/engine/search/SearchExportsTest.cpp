// The search exports through the engine's public headers only, over a
// dictionary folder written by the dictionary builder. Each test case runs
// in its own process (one CTest test each) and starts the engine in a fresh
// working directory, since the engine looks there before its folders.

#include "Orvantis.h"
#include "OrvantisSearch.h"
#include "SearchFixture.h"
#include "ZeltoKeys.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <unistd.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string kKey = ZeltoKeys::contentKey;

// The answers of the twelve search exports for one word without a context;
// `book` is the book of the "Ex" exports that take one.
std::vector<std::string> answersOfEveryExport(const std::string& w, const std::string& book)
{
    return {
        Orvantis::searchXml(kKey, w, "", 5, 1, 1),
        Orvantis::searchXml(kKey, w, "", 5),
        Orvantis::searchXmlEx(kKey, w, "", book, 5),
        Orvantis::searchHtml(kKey, w, "", 5, "000001", 1, 1),
        Orvantis::searchHtml(kKey, w, "", 5, ""),
        Orvantis::searchHtmlEx(kKey, w, "", book, 5),
        Orvantis::search(kKey, w, "", "000001", 1, 1),
        Orvantis::search(kKey, w, "", "000001"),
        Orvantis::search(kKey, w, "", 1, 1),
        Orvantis::search(kKey, w, ""),
        Orvantis::searchEx(kKey, w, "", book),
        Orvantis::searchTxt(kKey, w, "", 1, 1),
    };
}

const char kSpanishContext[] =
    "Ma\xC3\xB1" "ana a las <w> de la noche vamos a salir juntos con mis amigos del barrio.";
const char kEnglishContext[] =
    "I have told you <w> and I will not say it again, so please listen to me carefully.";

std::string expected(const std::string& name)
{
    return SearchFixture::readFile(std::string(ZELTO_TEST_FIXTURES) + "/search/" + name);
}

// "entry@shortDesc" of every item of a result XML.
std::vector<std::string> itemsOf(const std::string& xml)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(xml.c_str())) << xml;
    std::vector<std::string> items;
    for (const pugi::xpath_node& item : document.select_nodes("/response/results/item")) {
        items.push_back(std::string(item.node().child_value("entry")) + "@" +
                        item.node().child_value("shortDesc"));
    }
    return items;
}

std::string workingDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

// The builder's folder and a fresh working directory; the engine is started
// unless the test asks otherwise.
class SearchExports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(fixture.build(error, dictionaries(), SearchFixture::twoLanguageStems())) << error;
        previous = workingDirectory();
        ASSERT_EQ(0, chdir(fixture.workFolder().c_str()));
        if (startEngine())
            Orvantis::initialize(fixture.logFolder(), fixture.dictionaryFolder());
    }

    void TearDown() override
    {
        Orvantis::finalize();
        EXPECT_EQ(0, chdir(previous.c_str()));
    }

    virtual std::vector<FixtureDictionary> dictionaries() const { return SearchFixture::twoLanguages(); }
    virtual bool startEngine() const { return true; }

    std::vector<std::string> xmlItems(const std::string& word, const std::string& context, int limit = 999)
    {
        return itemsOf(Orvantis::searchXml(kKey, word, context, limit));
    }

    SearchFixture fixture;
    std::string previous;
};

TEST_F(SearchExports, FindsDirectStemAlternativeAndCompoundEntries)
{
    struct Row
    {
        const char* word;
        const char* context;
        std::vector<std::string> items;
    };
    const Row rows[] = {
        // Capitalised only because it opens the sentence.
        {"Casa", "<w> de campo con jard\xC3\xADn y piscina.", {"casa@dicc_es"}},
        {"casa", "", {"casa@dicc_es"}},
        // Inflected forms reach their lemma through the stems stores.
        {"casas", "", {"casa@dicc_es"}},
        {"houses", "", {"house@dict_en"}},
        // "alter::" records lead to their variants.
        {"tele", "", {"televisi\xC3\xB3n@dicc_es"}},
        {"NYC", "", {"New York@dict_en"}},
        // The compound of two words comes first, then the word alone.
        {"cama", "Los ni\xC3\xB1os saltan en la <w> el\xC3\xA1stica del jard\xC3\xADn.",
         {"cama el\xC3\xA1stica@dicc_es", "cama@dicc_es"}},
        {"New", "We flew to <w> York last summer with all the family.", {"New York@dict_en"}},
        // Both languages, in the order of the configuration.
        {"once", "", {"once@dicc_es", "once@dict_en"}},
        {"perro", "", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.items, xmlItems(row.word, row.context)) << row.word << " / " << row.context;
}

TEST_F(SearchExports, ContextLanguageKeepsItsDefinitions)
{
    EXPECT_EQ(std::vector<std::string>{"once@dicc_es"}, xmlItems("once", kSpanishContext));
    EXPECT_EQ(std::vector<std::string>{"once@dict_en"}, xmlItems("once", kEnglishContext));
    // Too short to tell: both stay.
    EXPECT_EQ((std::vector<std::string>{"once@dicc_es", "once@dict_en"}), xmlItems("once", "a las <w>"));
}

TEST_F(SearchExports, AnswersMatchExpectedTexts)
{
    EXPECT_EQ(expected("once.xml"), Orvantis::searchXml(kKey, "once", "", 999));
    EXPECT_EQ(expected("once.html"), Orvantis::searchHtml(kKey, "once", "", 999, "", 1, 1));
    // The text searches keep one item.
    EXPECT_EQ(expected("once.txt"), Orvantis::search(kKey, "once", ""));
    EXPECT_EQ(expected("casas.html"), Orvantis::searchHtml(kKey, "casas", kSpanishContext, 999, ""));

    // Nothing found: no page at all, the word in the text.
    EXPECT_EQ("", Orvantis::searchHtml(kKey, "perro", "", 999, ""));
    EXPECT_EQ("perro\n||", Orvantis::search(kKey, "perro", ""));
    EXPECT_EQ("<?xml version=\"1.0\"?>\n<response>\n\t<word>perro</word>\n\t<outputCode>0</outputCode>\n"
              "\t<errorMsg />\n\t<results />\n</response>\n",
              Orvantis::searchXml(kKey, "perro", "", 999));
}

TEST_F(SearchExports, ZeltoVersionAnswersTheEngineVersion)
{
    const std::string w = "zeltoversion";
    const std::vector<std::string> answers = answersOfEveryExport(w, fixture.root() + "/missing.tcb");
    for (std::size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ("0.01", answers[i]) << "export " << i;
    // Only the exact word.
    EXPECT_EQ("ZeltoVersion\n||", Orvantis::search(kKey, "ZeltoVersion", ""));
}

TEST_F(SearchExports, SelectsDictionariesBySourceOrFlags)
{
    // A source searches that dictionary alone, whatever the flags.
    const std::string english = Orvantis::searchHtml(kKey, "once", "", 999, "000002", 0, 0);
    EXPECT_NE(std::string::npos, english.find("one time only"));
    EXPECT_EQ(std::string::npos, english.find("Diez"));
    EXPECT_EQ(0u, Orvantis::search(kKey, "once", "", "000001", 0, 0).rfind("once\n<div>", 0));
    EXPECT_NE(std::string::npos, Orvantis::search(kKey, "once", "", "000002", 0, 0).find("one time only"));

    // An id that no dictionary has searches the empty default dictionary.
    EXPECT_EQ("", Orvantis::searchHtml(kKey, "once", "", 999, "999999"));
    EXPECT_EQ("once\n||", Orvantis::search(kKey, "once", "", "999999"));
    EXPECT_NE(std::string::npos, fixture.logText().find("source [999999] dictionary []"));

    // Version 1 rule: a dictionary is selected by definitions = flag or
    // translations = flag.
    EXPECT_EQ(std::vector<std::string>{}, itemsOf(Orvantis::searchXml(kKey, "once", "", 999, 0, 0)));
    EXPECT_EQ(std::vector<std::string>{"once@dicc_es"}, itemsOf(Orvantis::searchXml(kKey, "once", "", 999, 1, 0)));
    EXPECT_EQ(std::vector<std::string>{"once@dict_en"}, itemsOf(Orvantis::searchXml(kKey, "once", "", 999, 0, 1)));
    EXPECT_EQ("once\n||", Orvantis::search(kKey, "once", "", 0, 0));
}

TEST_F(SearchExports, LimitKeepsThatManyItems)
{
    EXPECT_EQ(2u, xmlItems("once", "", 999).size());
    EXPECT_EQ(std::vector<std::string>{"once@dicc_es"}, xmlItems("once", "", 1));
    EXPECT_EQ(std::vector<std::string>{}, xmlItems("once", "", 0));
    EXPECT_EQ(std::vector<std::string>{}, xmlItems("once", "", -3));
    // The text searches keep one.
    const std::string text = Orvantis::search(kKey, "once", "");
    EXPECT_EQ(0u, text.rfind("once\n", 0));
    EXPECT_EQ(std::string::npos, text.find("one time only"));
}

TEST_F(SearchExports, SearchTxtLeavesThePlainTextParserOnWorkingDictionaries)
{
    const std::string before = Orvantis::searchHtml(kKey, "house", "", 999, "");
    EXPECT_NE(std::string::npos, before.find("<p style=\"margin-top: 10px;margin-bottom: 10px;\">a building"));

    EXPECT_EQ("house\na building to live in\n||\nTest <English> & co||", Orvantis::searchTxt(kKey, "house", "", 1, 1));

    // Every later search renders those dictionaries as plain text.
    const std::string after = Orvantis::searchHtml(kKey, "house", "", 999, "");
    EXPECT_NE(std::string::npos, after.find("</B></p>a building to live in\n<br/><div id=\"copyright\">"));
    EXPECT_EQ(std::string::npos, after.find("margin-top: 10px"));
}

TEST_F(SearchExports, BookIsSearchedFirst)
{
    std::string error;
    ASSERT_TRUE(fixture.writeBook("book.tcb", {{"casa", "Casa del libro."}}, error)) << error;
    const std::string book = fixture.root() + "/book.tcb";

    EXPECT_EQ(std::vector<std::string>{"casa@Orvantis Enriched Book"},
              itemsOf(Orvantis::searchXmlEx(kKey, "casa", "", book, 999)));
    EXPECT_NE(std::string::npos, Orvantis::searchHtmlEx(kKey, "casa", "", book, 999).find("Casa del libro."));
    EXPECT_EQ(0u, Orvantis::searchEx(kKey, "casa", "", book).rfind("casa\nCasa del libro.||\n", 0));

    // Not in the book, or no such file: the configured dictionaries answer.
    EXPECT_EQ(std::vector<std::string>{"house@dict_en"}, itemsOf(Orvantis::searchXmlEx(kKey, "house", "", book, 999)));
    EXPECT_EQ(std::vector<std::string>{"casa@dicc_es"},
              itemsOf(Orvantis::searchXmlEx(kKey, "casa", "", fixture.root() + "/none.tcb", 999)));
    const std::string log = fixture.logText();
    EXPECT_NE(std::string::npos, log.find("definitions found in enriched dictionary"));
    EXPECT_NE(std::string::npos, log.find("definitions not found in enriched dictionary"));
}

// Input a caller may send by mistake or from a capture: never a crash and
// never "error"; what the dictionaries hold is still found.
TEST_F(SearchExports, BadInputGivesAnEmptyOrNormalAnswer)
{
    const std::string kilobytes(8192, 'a');
    std::string longContext;
    while (longContext.size() < 6000)
        longContext += "la casa grande del campo tiene muchas ventanas, ";
    longContext += "<w> " + longContext;

    struct Row
    {
        std::string word;
        std::string context;
        bool findsCasa;
    };
    const Row rows[] = {
        {"casa", "", true},
        {"casa", "null", true},
        {"casa", "una casa sin marca", true},
        {"casa", "<w>", true},
        {"casa", "<w><w> <w>", true},
        {"casa", longContext, true},
        {"  casa  ", "", true},
        {"casa", std::string("la \x01\x02 <w> \x7F\t\r\n es"), true},
        {"ca\x01sa", "", false},
        {kilobytes, "", false},
        {kilobytes, longContext, false},
        {"\xC3\x28\xA0\xA1", "", false},            // invalid UTF-8
        {"casa", "\xFF\xFE <w> \xC3", true},         // invalid UTF-8 around the word
        {"\xF0\x9F\x8F\xA0", "", false},            // a character outside the BMP
        {std::string("ca\0sa", 5), "", false},      // NUL inside the word
        {"/", "", false},
        {"-", "a - b", false},
        {"<w>", "<w>", false},
        {"||", "||<w>||", false},
        {"%s%s%n", "%s <w> %n", false},
    };
    for (const Row& row : rows) {
        const std::string html = Orvantis::searchHtml(kKey, row.word, row.context, 999, "", 1, 1);
        const std::string xml = Orvantis::searchXml(kKey, row.word, row.context, 999);
        const std::string text = Orvantis::search(kKey, row.word, row.context);
        const std::string scope = "word of " + std::to_string(row.word.size()) + " bytes [" +
                                  row.word.substr(0, 20) + "]";
        EXPECT_NE("error", html) << scope;
        EXPECT_NE("error", xml) << scope;
        EXPECT_NE("error", text) << scope;
        EXPECT_EQ(row.findsCasa, html.find("Edificio para habitar.") != std::string::npos) << scope;
        EXPECT_EQ(row.findsCasa, xml.find("<entry>casa</entry>") != std::string::npos) << scope;
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(xml.c_str())) << scope;
    }

    // An empty word: the empty answer of each form, and no search.
    EXPECT_EQ("", Orvantis::searchHtml(kKey, "", "la <w> roja", 999, "", 1, 1));
    EXPECT_EQ("\n||", Orvantis::search(kKey, "", "la <w> roja"));
    EXPECT_EQ("\n||", Orvantis::searchTxt(kKey, "", "", 1, 1));
    EXPECT_EQ(std::vector<std::string>{}, itemsOf(Orvantis::searchXml(kKey, "", "", 999)));
    EXPECT_NE(std::string::npos,
              fixture.logText().find("called with empty word, and context: [la <w> roja]. Returning null result."));
}

// Searches without a configuration answer "error"; the failure is kept as
// the last error but no longer pending, so the next availability check
// does not report it.
class SearchWithoutEngine : public SearchExports
{
protected:
    bool startEngine() const override { return false; }
};

TEST_F(SearchWithoutEngine, AnswersErrorBeforeInitializeAndAfterFinalize)
{
    const std::string w = "casa";
    const auto all = [&] { return answersOfEveryExport(w, ""); };
    for (const std::string& answer : all())
        EXPECT_EQ("error", answer);
    // Without a log folder the engine logs into the working directory; a
    // failed search has no closing lines.
    const std::string log = SearchFixture::readFile(fixture.workFolder() + "/liborvantis_dict.log");
    EXPECT_NE(std::string::npos, log.find("BEGINNING OF SEARCH"));
    EXPECT_EQ(std::string::npos, log.find("END OF SEARCH"));

    Orvantis::initialize(fixture.logFolder(), fixture.dictionaryFolder());
    EXPECT_NE("error", Orvantis::searchHtml(kKey, w, "", 5, ""));
    EXPECT_EQ(std::string::npos, fixture.logText().find("Configuration not previously setted"));
    Orvantis::finalize();

    for (const std::string& answer : all())
        EXPECT_EQ("error", answer);
    // Initialised again, the engine searches as before.
    Orvantis::initialize(fixture.logFolder(), fixture.dictionaryFolder());
    EXPECT_EQ(std::vector<std::string>{"casa@dicc_es"}, itemsOf(Orvantis::searchXml(kKey, w, "", 5)));
}

// Twelve dictionaries hold the same word: ten items are collected, from
// the ten first in configuration order, whatever the limit.
class TwelveDictionaries : public SearchExports
{
protected:
    std::vector<FixtureDictionary> dictionaries() const override
    {
        std::vector<FixtureDictionary> list;
        for (int i = 1; i <= 12; ++i) {
            FixtureDictionary dictionary;
            const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
            // Clear of the special ids ("000003" is the stop words).
            dictionary.entry.id = "1000" + number;
            dictionary.entry.name = "dict_" + number;
            dictionary.entry.parser = "nullparser";
            dictionary.entry.languages = {"es"};
            dictionary.records = {{"sol", "Estrella " + number}};
            list.push_back(dictionary);
        }
        return list;
    }
};

TEST_F(TwelveDictionaries, CollectsTenItems)
{
    std::vector<std::string> ten;
    for (int i = 1; i <= 10; ++i)
        ten.push_back(std::string("sol@dict_") + (i < 10 ? "0" : "") + std::to_string(i));
    EXPECT_EQ(ten, xmlItems("sol", "", 999));
    EXPECT_EQ(std::vector<std::string>{"sol@dict_01"}, xmlItems("sol", "", 1));
}

}  // namespace
