/*
 * Round-trips named text settings: settings.cfg is written into a fixture folder through
 * ConfigFileWriter and read back through AppSettings, built directly or as the shared instance.
 * That shared instance outlives a test body, so the fixture releases it before the base class
 * takes its own state down.
 */
#include "AppSettings.h"

#include "ConfigFileWriter.h"
#include "StoreTestSupport.h"

#include <pugixml.hpp>

namespace {

class AppSettingsTest : public StoreTest
{
protected:
    void TearDown() override
    {
        AppSettings::releaseInstance();
        StoreTest::TearDown();
    }

    void writeSettings(const FixtureDir& target, const std::vector<std::pair<std::string, std::string>>& properties)
    {
        std::string error;
        ASSERT_TRUE(ConfigFileWriter::write(target.file("settings.cfg"), ConfigFileWriter::settingsXml(properties),
                                            error));
    }
};

TEST_F(AppSettingsTest, PropertiesOfTheFolderWithDefaults)
{
    // "twice" is listed two times and the later value wins. "empty" is present but has no text, so
    // a lookup gives the caller's default, just as for an absent name.
    writeSettings(dir, {{"timeout", "30"}, {"empty", ""}, {"twice", "first"}, {"twice", "second"}});
    AppSettings settings(folder());
    EXPECT_EQ("30", settings.get("timeout", "5"));
    EXPECT_EQ("5", settings.get("absent", "5"));
    EXPECT_EQ("5", settings.get("empty", "5"));
    EXPECT_EQ("second", settings.get("twice", ""));

    settings.clear();
    EXPECT_EQ("5", settings.get("timeout", "5"));
    // Properties are found at any depth under any root name, and one without a name attribute is
    // kept under the empty name.
    pugi::xml_document document;
    document.load_string("<any><deep><property name='timeout' value='60'/><property value='nameless'/></deep></any>");
    settings.load(document);
    EXPECT_EQ("60", settings.get("timeout", "5"));
    EXPECT_EQ("nameless", settings.get("", "none"));
}

TEST_F(AppSettingsTest, MissingFileGivesNoProperties)
{
    AppSettings settings(folder());
    EXPECT_EQ("default", settings.get("timeout", "default"));
}

TEST_F(AppSettingsTest, InstanceFollowsTheCurrentFolder)
{
    FixtureDir other;
    writeSettings(dir, {{"where", "first"}});
    writeSettings(other, {{"where", "second"}});

    AppSettings* first = AppSettings::getInstance(folder());
    EXPECT_EQ("first", first->get("where", ""));
    EXPECT_EQ(first, AppSettings::getInstance(folder()));

    // The trailing slash makes this another folder text, and getFolder gives it back unchanged.
    // The pointer held in first is not used from here on.
    AppSettings* second = AppSettings::getInstance(other.path() + "/");
    EXPECT_EQ("second", second->get("where", ""));
    EXPECT_EQ(other.path() + "/", second->getFolder());
}

}  // namespace
