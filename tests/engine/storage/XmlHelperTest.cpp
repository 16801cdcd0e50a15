/*
 * Checks how XmlHelper finds an enciphered configuration file, first in the current directory and
 * then in a given folder, and turns it into an XML document. The tests write their files with
 * ConfigFileWriter, move to a directory of their own choice and compare the values read, the path
 * chosen and the lines logged. The move matters because a file of the same name in the current
 * directory would be read instead.
 */
#include "XmlHelper.h"

#include "ConfigFileWriter.h"
#include "DictionaryListXml.h"
#include "StoreTestSupport.h"

#include <pugixml.hpp>

#include <unistd.h>

namespace {

// The value of b is a two-byte UTF-8 character, which shows whether bytes outside ASCII survive
// enciphering and reading.
const std::string kSettings = "<settings><property name=\"a\" value=\"1\"/><property name=\"b\" value=\"\xC3\xB1\"/></settings>";

// Runs the test body in another current directory and returns to the old one.
class CurrentDirectory
{
public:
    // The old directory is noted before the change, as it cannot be asked for afterwards. The
    // check is an EXPECT because the ASSERT macros return from the function, which a constructor
    // does not allow.
    explicit CurrentDirectory(const std::string& path)
    {
        char buffer[4096];
        old = getcwd(buffer, sizeof(buffer)) ? buffer : ".";
        EXPECT_EQ(0, chdir(path.c_str()));
    }
    // Runs also when an ASSERT leaves the test early. The object is a local of the test, so the
    // process has left the fixture's directory before the fixture is destroyed.
    ~CurrentDirectory() { EXPECT_EQ(0, chdir(old.c_str())); }

private:
    std::string old;
};

class XmlHelperTest : public StoreTest
{
protected:
    // An ASSERT here returns from this helper only: the calling test goes on after a failed write,
    // with the failure recorded.
    void writeConfig(const std::string& path, const std::string& xml, const ConfigFileLayout& layout = {},
                     const std::string& key = ConfigFileWriter::configurationKey())
    {
        std::string error;
        ASSERT_TRUE(ConfigFileWriter::write(path, xml, error, key, layout)) << error;
    }

    // The name goes into the XPath between single quotes, so it must not contain one. A missing
    // property gives an empty string, just like an empty value. The result is a copy and may
    // outlive the document.
    static std::string valueOf(const pugi::xml_document& document, const char* name)
    {
        const std::string xpath = std::string("//property[@name='") + name + "']";
        return document.select_node(xpath.c_str()).node().attribute("value").value();
    }

    FixtureDir elsewhere;  // a current directory without configuration files
};

TEST_F(XmlHelperTest, KeyIsBuiltFromItsPiecesAsTheToolsBuildIt)
{
    // Files are enciphered with the writer's key and deciphered with the helper's, so the two must
    // stay equal. If they drift apart, good files fail like the "another key" row of the last
    // test.
    EXPECT_EQ(32u, XmlHelper::configurationKey().size());
    EXPECT_EQ(ConfigFileWriter::configurationKey(), XmlHelper::configurationKey());
}

// Line ends carry no meaning: one line or wrapped, LF or CR LF.
TEST_F(XmlHelperTest, EncipheredFileReadsBackInEveryLayout)
{
    CurrentDirectory cwd(elsewhere.path());
    const ConfigFileLayout layouts[] = {{0, false}, {0, true}, {64, false}, {76, true}, {1, false}};
    for (const ConfigFileLayout& layout : layouts) {
        SCOPED_TRACE(std::to_string(layout.lineWidth) + (layout.crlf ? " CRLF" : " LF"));
        writeConfig(dir.file("settings.cfg"), kSettings, layout);
        // A new helper in each pass reads the file just written, so the layouts are tested one by
        // one.
        XmlHelper helper("settings.cfg", folder());
        std::unique_ptr<pugi::xml_document> document = helper.readDocument();
        ASSERT_NE(nullptr, document);
        EXPECT_EQ("1", valueOf(*document, "a"));
        EXPECT_EQ("\xC3\xB1", valueOf(*document, "b"));
    }

    DictionaryListXml::Entry entry;
    entry.id = "000001";
    entry.name = "dict";
    entry.languages = {"es", "en"};
    writeConfig(dir.file("dictionaries.cfg"), DictionaryListXml::build({entry}), {64, true});
    std::unique_ptr<pugi::xml_document> list = XmlHelper("dictionaries.cfg", folder()).readDocument();
    // The id is matched as a child element of the dictionary, while the version below is an
    // attribute of the root.
    EXPECT_STREQ("dict", list->select_node("//dictionary[id='000001']/name").node().child_value());
    EXPECT_STREQ("1.0", list->child("dictionaries").attribute("version").value());
}

TEST_F(XmlHelperTest, CopyInTheCurrentDirectoryWins)
{
    // Both places hold the file with different values, so the value read tells which copy was
    // used.
    writeConfig(dir.file("settings.cfg"), "<s><property name=\"a\" value=\"folder\"/></s>");
    writeConfig(elsewhere.file("settings.cfg"), "<s><property name=\"a\" value=\"current\"/></s>");
    CurrentDirectory cwd(elsewhere.path());
    XmlHelper helper("settings.cfg", folder());
    EXPECT_EQ("settings.cfg", helper.getConfigurationFile());
    // The document is a temporary that lives until the end of this statement, long enough for
    // valueOf to copy the text out.
    EXPECT_EQ("current", valueOf(*helper.readDocument(), "a"));
    EXPECT_NE(std::string::npos,
              logText().find("* info* ConfigurationBase::getConfigurationFile:configuration file found at[settings.cfg]"))
        << logText();
}

TEST_F(XmlHelperTest, FileOnlyInTheFolderIsReadFromThere)
{
    writeConfig(dir.file("settings.cfg"), "<s><property name=\"a\" value=\"folder\"/></s>");
    CurrentDirectory cwd(elsewhere.path());
    XmlHelper helper("settings.cfg", folder());
    // The folder keeps its trailing separator and '/' is added after it.
    EXPECT_EQ(folder() + "/settings.cfg", helper.getConfigurationFile());
    EXPECT_EQ("folder", valueOf(*helper.readDocument(), "a"));
    EXPECT_NE(std::string::npos, logText().find("* info* getConfigurationFile:file [settings.cfg] does not exist; "
                                                "redirecting to [" + folder() + "/settings.cfg]"))
        << logText();
}

// Whatever is wrong with the file, the answer is an empty document and a
// warning that names the file.
TEST_F(XmlHelperTest, BadFilesGiveAnEmptyDocument)
{
    CurrentDirectory cwd(elsewhere.path());
    struct Row
    {
        const char* what;
        std::string content;  // empty: no file
    };
    // The rows fail at different stages, from finding the file to parsing it. The "empty" row
    // holds a line feed because an empty string here means that no file is written. The "not XML"
    // row uses the right key, so only its unclosed tag is at fault.
    const Row rows[] = {
        {"missing", ""},
        {"empty", "\n"},
        {"not Base64", "this is * not Base64\n"},
        {"truncated", ConfigFileWriter::encipher(kSettings, ConfigFileWriter::configurationKey()).substr(0, 20) + "\n"},
        {"another key", ConfigFileWriter::encipher(kSettings, "some other key") + "\n"},
        {"not XML", ConfigFileWriter::encipher("<settings><property", ConfigFileWriter::configurationKey()) + "\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FixtureDir rowDir;
        if (!row.content.empty()) {
            rowDir.write("settings.cfg", row.content);
        }
        finalizeLogger();
        initLogger(dir.path());
        // The log of earlier rows is deleted, so that the text searched below belongs to this row.
        std::remove(dir.file("liborvantis_dict.log").c_str());
        // The current directory has no settings.cfg, so the helper turns to rowDir. The slash
        // passed here and the one the helper adds give the "//" in the expected message.
        std::unique_ptr<pugi::xml_document> document = XmlHelper("settings.cfg", rowDir.path() + "/").readDocument();
        ASSERT_NE(nullptr, document);
        // pugixml can keep a partial tree after a parse error. This check requires that none of it
        // reaches the caller.
        EXPECT_FALSE(document->first_child());
        // Only a file that is there and unreadable is a fault.
        EXPECT_NE(std::string::npos,
                  logText().find(std::string(row.content.empty() ? "* info* " : "** warning ** ")
                                 + "ConfigurationBase::readDocument:Invalid file in path [" + rowDir.path()
                                 + "//settings.cfg]. Result: ["))
            << logText();
    }
}

}  // namespace
