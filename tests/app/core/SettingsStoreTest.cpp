/*
 * Checks how Settings behaves in memory: its defaults, the proxy mode worked out from flags, the
 * names of the capture choices, the list of users who skip the welcome video, the merging of
 * service contents and the reports to analytics. The tests run on the SettingsEnvironment fixture,
 * which points the configuration, data and registry folders into a temporary directory before a
 * store is built. Tests that compare service lists make their entries with content() and flatten
 * the result with ids(). Nothing here calls save() or load(), so what is checked is the state the
 * setters leave behind.
 */
#include "core/Settings.h"
#include "desktop/AutoRun.h"
#include "core/ProxyModes.h"
#include "core/ServerInterfaceTypes.h"
#include "SettingsTestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <functional>

namespace {

// Fills just the three fields the merge tests compare; the others keep what default construction
// gives them. Leaving out the name gives a null QString.
ServerInterfaceTypes::Content content(const QString& id, bool active, const QString& name = QString())
{
    ServerInterfaceTypes::Content entry;
    entry.serviceId = id;
    entry.active = active;
    entry.productName = name;
    return entry;
}

// Puts id and active flag into one string for each entry, so that a single list comparison checks
// membership, order and state. An inactive A followed by an active B gives "A-", "B+".
QStringList ids(const ServerInterfaceTypes::Contents& contents)
{
    QStringList list;
    for (const auto& entry : contents)
        list << entry.serviceId + (entry.active ? "+" : "-");
    return list;
}

} // namespace

using SettingsStore = SettingsEnvironment;

// Needs a running GUI application with at least one screen, because the primary screen is
// dereferenced to work out the expected place.
TEST_F(SettingsStore, DefaultsCentreTheWindowOnThePrimaryScreen)
{
    Settings settings;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(settings.mainWindowWidth(), 480);
    EXPECT_EQ(settings.mainWindowHeight(), 400);
    // The window is centred by half its size of 480 by 400. On a screen of 1920 by 1080 this gives
    // 720 and 340; with an odd width such as 1367 the result 443.5 is cut to 443.
    EXPECT_EQ(settings.mainWindowXPosition(), int(screen.width() / 2.0 - 240.0));
    EXPECT_EQ(settings.mainWindowYPosition(), int(screen.height() / 2.0 - 200.0));
    EXPECT_EQ(settings.language(), 0);
    EXPECT_TRUE(settings.autoLogin());
    EXPECT_TRUE(settings.zeltoDecidesWindowPosition());
    EXPECT_TRUE(settings.isFirstLogin());
    EXPECT_TRUE(settings.isFirstExecution());
    EXPECT_EQ(settings.proxyMode(), int(ProxyModes::NoProxy));
    EXPECT_EQ(settings.searchPreferences().textSize, 3);
    EXPECT_EQ(settings.searchPreferences().language, QString("en"));
    EXPECT_TRUE(settings.contents().isEmpty());
}

// setDefaults() is a partial reset: the speech rate returns to 0, while the data folder, the
// search preferences and the contents stay as they were.
TEST_F(SettingsStore, SetDefaultsKeepsPreferencesAndContents)
{
    Settings settings;
    settings.setDataDir("/some/folder");
    // searchPreferences() and contents() hand out references into the store, so changing what they
    // return changes the settings themselves.
    settings.searchPreferences().gicder = false;
    settings.contents().append(content("a", true));
    settings.setSpeechRate(4);
    settings.setDefaults();
    EXPECT_EQ(settings.settingsFilePath(), QString("/some/folder/settings.xml"));
    EXPECT_FALSE(settings.searchPreferences().gicder);
    EXPECT_EQ(settings.contents().size(), 1);
    EXPECT_EQ(settings.speechRate(), 0);
}

// The three flags are independent, and the mode is derived from them: manual beats script, and
// script beats automatic detection. Automatic detection and script together therefore give 2, and
// all three give 3.
TEST_F(SettingsStore, ProxyModeFollowsTheStrongestFlag)
{
    struct Row {
        bool autoDetect, script, manual;
        int mode;
    };
    const Row rows[] = {
        {false, false, false, 0}, {true, false, false, 1}, {false, true, false, 2},
        {true, true, false, 2},   {false, false, true, 3}, {true, true, true, 3},
    };
    for (const Row& row : rows) {
        Settings settings;
        settings.setUseAutoDetect(row.autoDetect);
        settings.setUseScriptAuto(row.script);
        settings.setUseProxy(row.manual);
        EXPECT_EQ(settings.proxyMode(), row.mode);
        // At most one of the three queries may be true for a row, and none of them when the mode
        // is 0.
        EXPECT_EQ(settings.isProxyAutoDetect(), row.mode == 1);
        EXPECT_EQ(settings.isProxyScript(), row.mode == 2);
        EXPECT_EQ(settings.isProxyManual(), row.mode == 3);
    }
}

// Choices outside 0 to 4, here 7 and -1, fall back to the name of choice 0.
TEST_F(SettingsStore, CaptureComboNames)
{
    const QList<QPair<int, QString>> rows = {
        {0, "WinLeftClick"},    {1, "CtrlRightClick"},   {2, "ShiftRightClick"}, {3, "AltRightClick"},
        {4, "CommandLeftClick"}, {7, "WinLeftClick"},    {-1, "WinLeftClick"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(captureComboName(row.first), row.second) << row.first;
}

TEST_F(SettingsStore, SkipWelcomeVideoList)
{
    Settings settings;
    settings.setSkipWelcomeVideoForUser("anna", true);
    settings.setSkipWelcomeVideoForUser("bert", true);
    // A second entry for the same user must not pile up: the single removal below has to be enough
    // to make the answer false again.
    settings.setSkipWelcomeVideoForUser("anna", true);
    EXPECT_TRUE(settings.skipWelcomeVideoForUser("anna"));
    EXPECT_TRUE(settings.skipWelcomeVideoForUser("bert"));
    // Names are compared whole and with regard to case, so neither "Anna" nor the prefix "ann"
    // finds "anna".
    EXPECT_FALSE(settings.skipWelcomeVideoForUser("Anna"));
    EXPECT_FALSE(settings.skipWelcomeVideoForUser("ann"));
    settings.setSkipWelcomeVideoForUser("anna", false);
    EXPECT_FALSE(settings.skipWelcomeVideoForUser("anna"));
    EXPECT_TRUE(settings.skipWelcomeVideoForUser("bert"));
    settings.setSkipWelcomeVideoForUser("bert", false);
    EXPECT_FALSE(settings.skipWelcomeVideoForUser("bert"));

    // ";bob;ob;": removing "ob" must not touch "bob".
    settings.setSkipWelcomeVideoForUser("bob", true);
    settings.setSkipWelcomeVideoForUser("ob", true);
    settings.setSkipWelcomeVideoForUser("ob", false);
    EXPECT_TRUE(settings.skipWelcomeVideoForUser("bob"));
    EXPECT_FALSE(settings.skipWelcomeVideoForUser("ob"));
}

// The incoming list decides which services exist and what they are called; the stored list decides
// their order and whether they are active. Services new to the store go to the end with the flag
// they arrive with.
TEST_F(SettingsStore, MergeContentsKeepsTheUsersOrderAndChoices)
{
    Settings settings;
    settings.mergeContents({content("A", false), content("B", true)});
    EXPECT_EQ(ids(settings.contents()), QStringList({"A-", "B+"}));

    // A is no longer offered and disappears. B stays active although it now arrives inactive, but
    // takes the new product name; C is new and is appended.
    settings.mergeContents({content("B", false, "new name"), content("C", true)});
    EXPECT_EQ(ids(settings.contents()), QStringList({"B+", "C+"}));
    EXPECT_EQ(settings.contents().at(0).productName, QString("new name"));

    settings.setContents({content("X", true), content("Y", false), content("Z", true)});
    // From X, Y, Z only Y is dropped. X and Z keep their stored order and flags although they
    // arrive reversed and inactive, and W follows them as inactive.
    settings.mergeContents({content("Z", false), content("W", false), content("X", false)});
    EXPECT_EQ(ids(settings.contents()), QStringList({"X+", "Z+", "W-"}));

    EXPECT_EQ(ids(settings.activeContents()), QStringList({"X+", "Z+"}));
    // The ids are added behind what the caller's list already holds. The "x" put in beforehand
    // stays, and "X" is still added because case matters.
    QStringList active{"x"};
    settings.activeServiceIds(active);
    EXPECT_EQ(active, QStringList({"x", "X", "Z"}));
}

TEST_F(SettingsStore, ReportingSettersQueueDeviceData)
{
    Settings settings;
    settings.setAnalytics(&analytics);
    struct Row {
        // The lambdas capture the local settings by reference and run only in the loop below, so
        // the store has to exist for as long as the rows are used.
        std::function<void()> change;
        QString key;
        QString value;
    };
    // The rows act on one store in this order, and the checks after the loop depend on the last
    // row for each setting.
    const QList<Row> rows = {
        {[&] { settings.setCaptureCombo(2); }, "Settings.CaptureCombo", "ShiftRightClick"},
        {[&] { settings.setCaptureCombo(9); }, "Settings.CaptureCombo", "WinLeftClick"},
        {[&] { settings.setSpeechRate(3); }, "Settings.SpeechRate", "3"},
        {[&] { settings.setSpeechRate(-2); }, "Settings.SpeechRate", "-2"},
        {[&] { settings.setZeltoDecidesWindowPosition(false); }, "Settings.ZeltoDecidesWindowPosition", "false"},
        {[&] { settings.setMinimizeToTray(true); }, "Settings.MinimizeToTray", "true"},
        {[&] { settings.setAutoLogin(false); }, "Settings.AutoLogin", "false"},
        {[&] { settings.setLanguage(Language::Russian); }, "Settings.Language", "ru"},
        {[&] { settings.setLanguage(Language::Default); }, "Settings.Language", "df"},
        {[&] { settings.setAutoRun(false); }, "Settings.AutoRun", "false"},
        {[&] { settings.setAutoRun(true); }, "Settings.AutoRun", "true"},
    };
    for (const Row& row : rows) {
        // Each change must queue exactly one report. The count is asserted before last() is read,
        // as last() must not be called on an empty list.
        const int before = analytics.reported.size();
        row.change();
        ASSERT_EQ(analytics.reported.size(), before + 1) << row.key.toStdString();
        EXPECT_EQ(analytics.reported.last(), qMakePair(row.key, row.value));
    }
    // The raw choice 9 is what the store keeps, although the fallback name "WinLeftClick" was
    // reported for it.
    EXPECT_EQ(settings.captureCombo(), 9);
    EXPECT_EQ(settings.language(), 0);
    EXPECT_TRUE(settings.autoRun());
    // The setter must also change the state that the desktop code reads, not only the answer of
    // the store.
    EXPECT_TRUE(isAutoRunEnabled());
    settings.setAutoRun(false);
    EXPECT_FALSE(settings.autoRun());
}

// Storing a first login time is what turns isFirstLogin() from true to false; no separate flag is
// set here.
TEST_F(SettingsStore, FirstLoginTimeEndsTheFirstLogin)
{
    Settings settings;
    const QDateTime time(QDate(2020, 5, 17), QTime(10, 30, 5));
    settings.setFirstLoginTime(time);
    EXPECT_FALSE(settings.isFirstLogin());
    EXPECT_EQ(settings.firstLoginTime(), time);
}
