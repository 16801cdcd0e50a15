/*
 * Checks how the settings store takes up the installation data that an installer leaves in the
 * machine's registry hive. Each row prepares its own registry folder, loads a new store and
 * compares the accessors, the log and the settings file with what is expected. The data is sealed
 * JSON holding either a campaign or a profile with login, proxy and update address.
 * SettingsEnvironment supplies the paths, the store and the log reading, so the order within a row
 * matters: clear the old state, write the value, then load.
 */
#include "platform/Registry.h"
#include "core/Settings.h"
#include "SettingsTestSupport.h"

#include <functional>

namespace {

const QString kKey = "SOFTWARE\\Orvantis\\Zelto";

// Both passwords contain "secret", and the login, proxy host and update address contain "corp", so
// one search each is enough to find a leak in the log or the settings file.
QByteArray profile(int number, bool withUpdateUrl = true, const char* proxyPort = "8080")
{
    QByteArray json = QString("{\"profile\": %1, \"userlogin\": \"corp-user\", \"userpwd\": \"userpwd-secret\", "
                              "\"proxyhost\": \"proxy.corp\", \"proxyport\": \"%2\", \"proxylogin\": \"plogin\", "
                              "\"proxypwd\": \"proxypwd-secret\"")
                          .arg(number)
                          .arg(proxyPort)
                          .toUtf8();
    if (withUpdateUrl)
        json += ", \"updateurl\": \"http://updates.corp/zd/update/\"";
    // The brace is added last, which lets the update address be left out without breaking the
    // JSON.
    return json + "}";
}

} // namespace

using InstallationData = SettingsEnvironment;

TEST_F(InstallationData, ReadFromTheMachineHive)
{
    // Seals the text and stores it as the string value. A failed assertion leaves only this
    // lambda, so the row still goes on to its checks.
    auto writeSealed = [](const QByteArray& json) {
        QByteArray text;
        ASSERT_TRUE(sealMessage(json, text));
        ASSERT_TRUE(Registry::writeString(Registry::LocalMachine, kKey, "ZD_DATA", QString::fromLatin1(text)));
    };
    struct Row {
        const char* name;
        std::function<void()> setUp;
        bool corporate;
        QString campaign;
        QString userLogin;
        bool installProxy;
        QString logLine;
    };
    // The profile has a single opening brace, so the replacement adds the campaign exactly once,
    // at the front.
    const QString bothForms = QString::fromUtf8(profile(2)).replace("{", "{\"campaignId\": \"autumn\", ");
    // The rows show these rules: a campaign beats a profile and leaves the login empty; profile 0
    // is not corporate while 1 and 2 are; a missing update address or a login that is not a string
    // rejects the whole profile; a proxy host without a port is still read but does not count as
    // an installation proxy. The campaign of 400 characters makes the stored text too long to
    // read.
    const QList<Row> rows = {
        {"no product key", [] {}, false, "", "", false, "ZD_DATA path not found in LM registry"},
        {"no value", [] { Registry::createKey(Registry::LocalMachine, kKey); }, false, "", "", false,
         "ZD_DATA not found in registry"},
        {"not a string", [] { Registry::writeNumber(Registry::LocalMachine, kKey, "ZD_DATA", 7); }, false, "", "",
         false, "Unable to read ZD_DATA from registry"},
        {"not sealed",
         [] { Registry::writeString(Registry::LocalMachine, kKey, "ZD_DATA", "{\"campaignId\": \"spring\"}"); },
         false, "", "", false, "Unable to decrypt ZD_DATA from registry"},
        {"longer than the value limit",
         [&] { writeSealed("{\"campaignId\": \"" + QByteArray(400, 'c') + "\"}"); }, false, "", "", false,
         "Unable to read ZD_DATA from registry"},
        {"sealed, not JSON", [&] { writeSealed("campaignId=spring"); }, false, "", "", false,
         "Unable to parse installationData.json"},
        {"JSON with a comment", [&] { writeSealed("// web\n{\"campaignId\": \"spring\"}"); }, false, "", "",
         false, "Unable to parse installationData.json"},
        {"campaign", [&] { writeSealed("{\"campaignId\": \"spring\", \"extra\": 1}"); }, false, "spring", "",
         false, "campaignId: spring"},
        {"empty campaign", [&] { writeSealed("{\"campaignId\": \"\"}"); }, false, "", "", false, "campaignId: "},
        {"campaign wins over profile", [&] { writeSealed(bothForms.toUtf8()); }, false, "autumn", "", false,
         "campaignId: autumn"},
        {"profile 0", [&] { writeSealed(profile(0)); }, false, "", "corp-user", true, "profile: 0"},
        {"profile 2", [&] { writeSealed(profile(2)); }, true, "", "corp-user", true, "updateurl: http://updates.corp"},
        {"profile without update address", [&] { writeSealed(profile(2, false)); }, false, "", "", false,
         "Attributes not found in installationData.json"},
        {"proxy host without port", [&] { writeSealed(profile(1, true, "")); }, true, "", "corp-user", false,
         "proxyhost: proxy.corp"},
        {"array root", [&] { writeSealed("[" + profile(2) + "]"); }, false, "", "", false,
         "Attributes not found in installationData.json"},
        {"user login of another type",
         [&] { writeSealed(profile(2).replace("\"corp-user\"", "42")); }, false, "", "", false,
         "Attributes not found in installationData.json"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder for each row, registry1, registry2 and so on, so no value carries over from
        // the row before.
        qputenv("ZELTO_REGISTRY_DIR", path(QString("registry%1").arg(++n)).toUtf8());
        QFile::remove(settingsPath());
        // Moves the start mark to the present end of the log, so that newLog gives only what this
        // row writes.
        m_logStart = QFileInfo(AppLog::instance()->filePath()).size();
        row.setUp();

        auto settings = loadedStore();
        EXPECT_EQ(settings->isCorporate(), row.corporate);
        EXPECT_EQ(settings->campaignId(), row.campaign);
        // Without a campaign the download source falls back to a fixed name.
        EXPECT_EQ(settings->downloadSource(), row.campaign.isEmpty() ? QString("Orvantis_Web") : row.campaign);
        EXPECT_EQ(settings->installUserLogin(), row.userLogin);
        EXPECT_EQ(settings->hasInstallationProxy(), row.installProxy);
        // A login shows that the profile was accepted, and then the other fields must have come
        // with it; a rejected one must leave nothing behind.
        if (!row.userLogin.isEmpty()) {
            EXPECT_EQ(settings->installUserPassword(), QString("userpwd-secret"));
            EXPECT_EQ(settings->installProxyHost(), QString("proxy.corp"));
            EXPECT_EQ(settings->installProxyLogin(), QString("plogin"));
            EXPECT_EQ(settings->installProxyPassword(), QString("proxypwd-secret"));
            EXPECT_EQ(settings->installUpdateUrl(), QString("http://updates.corp/zd/update/"));
        } else {
            EXPECT_TRUE(settings->installUpdateUrl().isEmpty());
            EXPECT_TRUE(settings->installProxyHost().isEmpty());
        }

        const QString log = newLog();
        EXPECT_TRUE(log.contains(row.logLine)) << log.toStdString();
        // Neither password may reach the log, in the rows that succeed as in those that fail.
        EXPECT_FALSE(log.contains("secret"));
        // Installation data never goes into settings.xml.
        EXPECT_FALSE(openedSettingsFile().contains("corp"));
    }
}
