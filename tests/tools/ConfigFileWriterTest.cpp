/*
 * Checks the text forms the builder produces for the engine: the assembled configuration key, the
 * line layout of an enciphered settings file, and the escaping in two XML documents. The layout
 * test enciphers once in memory, writes the same XML under several layouts and joins the file's
 * lines again to compare. The XML tests go through pugixml instead of comparing strings, so they
 * pin what a parser sees.
 */
#include "ConfigFileWriter.h"

#include "BuilderCrypto.h"
#include "DictionaryListXml.h"
#include "FixtureDir.h"
#include "ZeltoKeys.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>
#include <sstream>

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ConfigFileWriter, KeyIsAssembledFromThePieces)
{
    const std::string key = ConfigFileWriter::configurationKey();
    ASSERT_EQ(32u, key.size());
    EXPECT_EQ(15u, std::string(ZeltoKeys::configKeyHead).size());
    EXPECT_EQ(17u, std::string(ZeltoKeys::configKeyTail).size());
    EXPECT_EQ(3u, std::string(ZeltoKeys::configKeyMask).size());
    for (size_t i = 0; i < key.size(); ++i) {
        // The first 15 places come from the head and the other 17 from the tail, so key[20] is
        // checked against tail[5] with mask character 20 % 3 = 2.
        const char piece = i < 15 ? ZeltoKeys::configKeyHead[i] : ZeltoKeys::configKeyTail[i - 15];
        EXPECT_EQ(piece, key[i] ^ ZeltoKeys::configKeyMask[i % 3]);
    }
}

TEST(ConfigFileWriter, LaysTheTextOutInLines)
{
    FixtureDir dir;
    const std::string xml = "<settings>" + std::string(200, ' ') + "</settings>";
    const std::string text = ConfigFileWriter::encipher(xml, "k");
    EXPECT_EQ(BuilderCrypto::base64(BuilderCrypto::encryptEcb(xml, "k")), text);

    struct Row
    {
        ConfigFileLayout layout;
        std::string lineEnd;
    };
    // A width of 0 means one unbroken line; the flag chooses CRLF over a plain line feed.
    for (const Row& row : {Row{{0, false}, "\n"}, Row{{0, true}, "\r\n"}, Row{{64, false}, "\n"}, Row{{76, true}, "\r\n"}}) {
        std::string error;
        ASSERT_TRUE(ConfigFileWriter::write(dir.file("x.cfg"), xml, error, "k", row.layout)) << error;
        const std::string file = readFile(dir.file("x.cfg"));
        std::string joined;
        std::istringstream lines(file);
        std::string line;
        size_t count = 0;
        while (std::getline(lines, line)) {
            ++count;
            // getline removes only the line feed, so a CRLF file leaves a carriage return on each
            // line. The assert also guarantees that pop_back below never meets an empty string.
            ASSERT_EQ(row.lineEnd == "\r\n", !line.empty() && line.back() == '\r');
            if (row.lineEnd == "\r\n") {
                line.pop_back();
            }
            if (row.layout.lineWidth) {
                EXPECT_LE(line.size(), row.layout.lineWidth);
            }
            joined += line;
        }
        EXPECT_EQ(text, joined);
        // Rounded-up division: 100 characters at width 64 give (100 + 63) / 64 = 2 lines. A line
        // break at the very end adds none, since getline finds nothing after it.
        EXPECT_EQ(row.layout.lineWidth ? (text.size() + row.layout.lineWidth - 1) / row.layout.lineWidth : 1, count);
    }
}

TEST(ConfigFileWriter, XmlTextsEscapeTheirValues)
{
    pugi::xml_document settings;
    ASSERT_TRUE(settings.load_string(ConfigFileWriter::settingsXml({{"a&b", "\"x\" <y>"}}).c_str()));
    EXPECT_STREQ("\"x\" <y>", settings.select_node("//property[@name='a&b']").node().attribute("value").value());

    DictionaryListXml::Entry entry;
    entry.id = "000007";
    entry.name = "d&d";
    entry.copyright = " (c) <Zelto> ";
    entry.languages = {"es", "ca"};
    entry.definitions = 0;
    entry.translations = 1;
    pugi::xml_document list;
    ASSERT_TRUE(list.load_string(DictionaryListXml::build({entry}, "0.9").c_str()));
    const pugi::xml_node node = list.select_node("/dictionaries/dictionary").node();
    EXPECT_STREQ("0.9", list.child("dictionaries").attribute("version").value());
    EXPECT_STREQ("d&d", node.child_value("name"));
    // The spaces at both ends must survive along with the escaped angle brackets; pugixml does not
    // trim text by default.
    EXPECT_STREQ(" (c) <Zelto> ", node.child_value("copyright"));
    EXPECT_STREQ("ca", node.child("languages").last_child().child_value());
    EXPECT_STREQ("0", node.child_value("definitions"));
    EXPECT_STREQ("1", node.child_value("translations"));
    pugi::xml_document empty;
    ASSERT_TRUE(empty.load_string(DictionaryListXml::build({}, "").c_str()));
    // An empty version leaves the attribute out altogether, which pugixml shows as a null handle
    // that converts to false.
    EXPECT_FALSE(empty.child("dictionaries").attribute("version"));
    EXPECT_FALSE(empty.child("dictionaries").first_child());
}

}  // namespace
