/*
 * Checks the settings store against its file: what a save writes, what a load accepts, and what
 * happens when the file is missing, damaged, too new or slow to write. Tests go one of two ways.
 * Either they set values on one store, save and compare a second store loaded from the same file,
 * or they seal hand-written XML into place and load that. The sealed file is opened again where
 * its text, order or attributes matter. The last tests cover threads: saves handed to another
 * thread, their order against direct saves, and a disk hook that holds a write so that waiting can
 * be seen.
 */
#include "core/Settings.h"
#include "SettingsSaveCounter.h"
#include "desktop/AutoRun.h"
#include "SettingsTestSupport.h"
#include "core/TestingSettings.h"
#include "desktop/StartMenuShortcut.h"
#include "core/ServerInterfaceTypes.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QStringList>

#include <sys/stat.h>

#include <atomic>
#include <functional>

namespace {

// Local times in whole seconds. The FirstTime element in VersionGatesDecideWhatIsRead spells out
// this same moment as text, so the two must change together.
const QDateTime kFirstLogin(QDate(2019, 2, 3), QTime(4, 5, 6));
const QDateTime kLastSearch(QDate(2021, 12, 31), QTime(23, 59, 58));

// Builds the XML a store would read. Both values go in as they are, without escaping, so children
// must already be well-formed XML. The result is plain text: it still has to be sealed before a
// load accepts it.
QByteArray document(const QString& version, const QString& children)
{
    // An empty version gives Version="", which is not the same case as a missing attribute;
    // BadFilesGiveDefaultsAndKeepACopy writes the latter by hand. Passing both values to one arg()
    // call replaces them together, so a percent sign in children is left alone.
    return QString("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                   "<ZeltoSettings Version=\"%1\">%2</ZeltoSettings>\n")
        .arg(version, children)
        .toUtf8();
}

// Finds the first direct child of the root with this tag, matching case. A missing tag gives a
// null element whose attributes all read as empty, so a check for an empty attribute does not
// prove that the element is there.
QDomElement savedElement(const QByteArray& text, const QString& tag)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(text));
    return document.documentElement().firstChildElement(tag);
}

// The form in which the description and productName lists hold each entry: UTF-8 bytes as hex
// digits, so "B" becomes "42". A comma inside a text then cannot split the comma-separated list.
QString hex(const QString& text) { return QString::fromLatin1(text.toUtf8().toHex()); }

} // namespace

using SettingsFile = SettingsEnvironment;

// Round trip of the stored members. The values mostly differ from the defaults, since a member
// that was never written or read would otherwise come back right by chance.
TEST_F(SettingsFile, EveryStoredMemberReadsBack)
{
    auto settings = newStore();
    settings->setLanguage(Language::Catalan);
    settings->setLanguageContents(5);
    settings->setAutoLogin(true);
    settings->setUsername("ana@example.com");
    // Holds a two-byte UTF-8 letter and the characters &, <, " and >, which break the XML
    // attribute unless they are escaped on saving and restored on loading.
    settings->setPassword("p\xc3\xa4&ss<\"word>");
    settings->setHasLoggedOnThisMachine(true);
    // False on purpose: a file without this attribute loads as true, so only a stored value can
    // give false here.
    settings->setHasUserAnsweredAccount(false);
    settings->setInstallationId("inst-42");
    settings->setFirstLoginTime(kFirstLogin);
    settings->setFirstManualSearch(false);
    settings->setFirstCaptureSearch(false);
    settings->setNoPasswordLoginUsername("np@example.com");
    settings->setHidePasswordLoginNoPassword(true);
    // A negative position is valid, as on a screen left of the main one, and must keep its sign.
    settings->setMainWindowXPosition(-20);
    settings->setMainWindowYPosition(35);
    settings->setMainWindowWidth(640);
    settings->setMainWindowHeight(520);
    settings->setZeltoDecidesWindowPosition(false);
    settings->setMinimizeToTray(true);
    settings->setCaptureCombo(4);
    settings->setSpeechRate(-7);
    settings->setLastSearchTime(kLastSearch);
    // Two users, because the names share a single attribute (";ann;" is its form for one name) and
    // the second must not replace the first.
    settings->setSkipWelcomeVideoForUser("ana", true);
    settings->setSkipWelcomeVideoForUser("bo", true);
    SearchPreferences preferences;
    // Only three flags are switched off. The others are expected back as true, which would show
    // two flags stored under each other's name.
    preferences.gicetym = false;
    preferences.gicsin = false;
    preferences.showImg = false;
    preferences.textSize = 5;
    settings->setSearchPreferences(preferences);
    ServerInterfaceTypes::Content first;
    first.serviceId = "svc1";
    first.active = true;
    // The comma here and in the description below would add an entry to the stored list if the
    // texts were not encoded first.
    first.productName = QString::fromUtf8("Diccionari català, edició 2");
    first.description = QString::fromUtf8("Описание, с запятой");
    first.enabledCoverUrl = "http://covers.example/1/enabled.png";
    first.disabledCoverUrl = "http://covers.example/1/disabled.png";
    first.sortOrder = "7";   // not kept
    ServerInterfaceTypes::Content second;
    // Left almost empty so that its blank fields have to keep their place in the lists. Lists of
    // different lengths make a load drop the contents.
    second.serviceId = "svc2";
    settings->setContents({first, second});
    settings->setProxyServer("proxy.example");
    settings->setProxyPort("8080");
    settings->setProxyUsername("proxyuser");
    settings->setProxyPassword("proxy-secret-9");
    settings->setProxyLocalAddresses("localhost;127.0.0.1");
    settings->setProxyScriptUrl("http://wpad/wpad.dat");
    settings->setUseScriptAuto(true);
    settings->setAuthorizedToGoOffline(true);
    settings->setOfflineSearchOnly(true);
    // Being offline right now is not stored, unlike the two offline settings above; the loaded
    // store is expected to say false.
    settings->setOffline(true);
    settings->save();

    // A second store, so that the values compared below come through the file and not from the
    // memory of the first.
    auto read = loadedStore();
    EXPECT_FALSE(read->isFirstExecution());
    EXPECT_EQ(read->language(), 3);
    EXPECT_EQ(read->languageContents(), 5);
    EXPECT_TRUE(read->autoLogin());
    EXPECT_EQ(read->username(), QString("ana@example.com"));
    EXPECT_EQ(read->password(), QString::fromUtf8("p\xc3\xa4&ss<\"word>"));
    EXPECT_TRUE(read->hasLoggedOnThisMachine());
    EXPECT_FALSE(read->hasUserAnsweredAccount());
    EXPECT_EQ(read->installationId(), QString("inst-42"));
    EXPECT_EQ(read->firstLoginTime(), kFirstLogin);
    // Nothing above sets this flag by name; it comes back false as a consequence of the other
    // values set.
    EXPECT_FALSE(read->isFirstLogin());
    EXPECT_FALSE(read->isFirstManualSearch());
    EXPECT_FALSE(read->isFirstCaptureSearch());
    EXPECT_EQ(read->noPasswordLoginUsername(), QString("np@example.com"));
    EXPECT_TRUE(read->hidePasswordLoginNoPassword());
    EXPECT_EQ(read->mainWindowXPosition(), -20);
    EXPECT_EQ(read->mainWindowYPosition(), 35);
    EXPECT_EQ(read->mainWindowWidth(), 640);
    EXPECT_EQ(read->mainWindowHeight(), 520);
    EXPECT_FALSE(read->zeltoDecidesWindowPosition());
    EXPECT_TRUE(read->minimizeToTray());
    EXPECT_EQ(read->captureCombo(), 4);
    EXPECT_EQ(read->speechRate(), -7);
    EXPECT_EQ(read->lastSearchTime(), kLastSearch);
    EXPECT_TRUE(read->skipWelcomeVideoForUser("ana"));
    EXPECT_TRUE(read->skipWelcomeVideoForUser("bo"));
    const SearchPreferences& p = read->searchPreferences();
    EXPECT_FALSE(p.gicetym);
    EXPECT_FALSE(p.gicsin);
    EXPECT_FALSE(p.showImg);
    EXPECT_TRUE(p.giccomp && p.gicder && p.gicexm && p.gicphon && p.gicobs && p.gicuse && p.giclocs
                && p.gicgrm && p.gicort && p.gicphav);
    EXPECT_EQ(p.textSize, 5);
    // ASSERT rather than EXPECT, since at(0) and at(1) below need both entries to exist.
    ASSERT_EQ(read->contents().size(), 2);
    const ServerInterfaceTypes::Content& c = read->contents().at(0);
    EXPECT_EQ(c.serviceId, first.serviceId);
    EXPECT_TRUE(c.active);
    EXPECT_EQ(c.productName, first.productName);
    EXPECT_EQ(c.description, first.description);
    EXPECT_EQ(c.enabledCoverUrl, first.enabledCoverUrl);
    EXPECT_EQ(c.disabledCoverUrl, first.disabledCoverUrl);
    EXPECT_TRUE(c.sortOrder.isEmpty());
    EXPECT_EQ(read->contents().at(1).serviceId, QString("svc2"));
    EXPECT_FALSE(read->contents().at(1).active);
    EXPECT_EQ(read->proxyServer(), QString("proxy.example"));
    EXPECT_EQ(read->proxyPort(), QString("8080"));
    EXPECT_EQ(read->proxyUsername(), QString("proxyuser"));
    EXPECT_EQ(read->proxyPassword(), QString("proxy-secret-9"));
    EXPECT_EQ(read->proxyLocalAddresses(), QString("localhost;127.0.0.1"));
    EXPECT_EQ(read->proxyScriptUrl(), QString("http://wpad/wpad.dat"));
    EXPECT_TRUE(read->isProxyScript());
    EXPECT_TRUE(read->authorizedToGoOffline());
    EXPECT_TRUE(read->offlineSearchOnly());
    EXPECT_FALSE(read->isOffline());

    const QString log = newLog();
    EXPECT_TRUE(log.contains("Leaving Settings::load  correctly"));
    // Neither password may reach the log. The login password is searched for by its first
    // characters, which is enough to find an entry that prints it.
    EXPECT_FALSE(log.contains("proxy-secret-9"));
    EXPECT_FALSE(log.contains(QString::fromUtf8("p\xc3\xa4&ss")));
}

TEST_F(SettingsFile, TimesOfAnyZoneReadBackToTheSameMoment)
{
    // No zone is local both as UTC and as UTC+5, so one of the two would
    // shift if the zone were dropped.
    const QDateTime utc(QDate(2020, 6, 1), QTime(10, 0, 0), Qt::UTC);
    // 10:00 at five hours ahead of UTC is 05:00 UTC. Read back without its zone it would become
    // another moment.
    const QDateTime offset(QDate(2020, 6, 1), QTime(10, 0, 0), Qt::OffsetFromUTC, 5 * 3600);
    auto settings = newStore();
    settings->setFirstLoginTime(utc);
    settings->setLastSearchTime(offset);
    settings->save();

    auto read = loadedStore();
    EXPECT_EQ(read->firstLoginTime().toUTC(), utc);
    EXPECT_EQ(read->lastSearchTime().toUTC(), offset.toUTC());
}

// Looks at the file itself: its bytes, its permissions and the XML inside, then at what a second
// save changes.
TEST_F(SettingsFile, SavedFileIsSealedUserOnlyAndInTableOrder)
{
    auto settings = newStore();
    // The order of these three calls matters. The proxy modes exclude each other and the last one
    // set wins, so the file must show UseProxy as true and the other two as false.
    settings->setUseAutoDetect(true);
    settings->setUseScriptAuto(true);
    settings->setUseProxy(true);
    // Changes the preferences in place through the returned reference, without
    // setSearchPreferences; the save must still pick it up.
    settings->searchPreferences().gicobs = false;
    settings->setHidePasswordLoginNoPassword(true);
    settings->save();

    const QByteArray raw = readFile(settingsPath());
    ASSERT_GT(raw.size(), 13);
    EXPECT_FALSE(raw.endsWith('\n'));
    // Each byte has to lie between 33 and 127, which rules out spaces, line breaks and anything
    // beyond ASCII.
    for (char c : raw)
        EXPECT_TRUE(uchar(c) < 128 && uchar(c) > 32);
    struct stat info;
    // Has to succeed before going on, because the inode number in info is compared with that of
    // the second save.
    ASSERT_EQ(::stat(QFile::encodeName(settingsPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const QByteArray text = openedSettingsFile();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ZeltoSettings"));
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(text));
    EXPECT_EQ(dom.documentElement().tagName(), QString("ZeltoSettings"));
    EXPECT_EQ(dom.documentElement().attribute("Version"), QString("1.9"));
    QStringList order;
    // Walks the direct child elements in document order; text and comments between them would be
    // skipped.
    for (QDomElement e = dom.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName();
    // The whole list is compared, so adding, dropping or moving an element in the saved file means
    // changing this list too.
    EXPECT_EQ(order, QStringList({"Language", "LanguageContents", "AutoLogin", "General", "InstallationId",
                                  "WindowLocation", "Preferences", "Contents", "HasRequestedSettingsCorporate",
                                  "FirstTime", "LastSearchGroup", "Proxy", "NoPasswordLogin", "SkipWelcomeVideo",
                                  "SkipWelcomeVideoPerUser", "OfflineMode"}));
    const QDomElement proxy = savedElement(text, "Proxy");
    EXPECT_EQ(proxy.attribute("UseProxy"), QString("true"));
    EXPECT_EQ(proxy.attribute("UseScriptAuto"), QString("false"));
    EXPECT_EQ(proxy.attribute("UseAutoDetect"), QString("false"));
    // Preference flags are written as 0 and 1, whereas the flags of the other elements checked
    // here are written as true and false.
    EXPECT_EQ(savedElement(text, "Preferences").attribute("gicobs"), QString("0"));
    EXPECT_EQ(savedElement(text, "Preferences").attribute("showImg"), QString("1"));
    EXPECT_EQ(savedElement(text, "NoPasswordLogin").attribute("HidePasswordLoginNoPassword"), QString("true"));
    // "df" is the code written for a language that was never set, which reads back as 0.
    EXPECT_EQ(savedElement(text, "Language").attribute("Value"), QString("df"));
    const QDomElement contents = savedElement(text, "Contents");
    // With no contents, the six lists are still written, each empty. The reader ignores a Contents
    // element that lacks one of them.
    for (const char* name : {"order", "active", "enable", "disable", "description", "productName"}) {
        EXPECT_TRUE(contents.hasAttribute(name));
        EXPECT_TRUE(contents.attribute(name).isEmpty());
    }

    // A second save seals the same text under another prefix, into a new
    // file renamed over the old one (so a crash midway leaves the old one),
    // user-only even where an older file was not.
    QFile::setPermissions(settingsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ReadOther);
    settings->save();
    EXPECT_NE(readFile(settingsPath()), raw);
    EXPECT_EQ(openedSettingsFile(), text);
    struct stat second;
    ASSERT_EQ(::stat(QFile::encodeName(settingsPath()).constData(), &second), 0);
    // The old file still exists while the new one is written, so the two cannot share an inode
    // number. Equal numbers would mean that the file was overwritten in place.
    EXPECT_NE(second.st_ino, info.st_ino);
    EXPECT_EQ(second.st_mode & 0777, 0600u);
    // The folder holds nothing but the settings file, so no temporary file is left behind by
    // either save.
    EXPECT_EQ(QDir(m_dataDir).entryList(QDir::Files), QStringList({"settings.xml"}));
}

// Loads the same children under a series of versions. Each version decides which elements count,
// so an element the version does not yet cover must leave its default, even though it is present.
TEST_F(SettingsFile, VersionGatesDecideWhatIsRead)
{
    // What one version is expected to read. The flags tell whether the value from the file is
    // taken, and group is the search group the store ends up with.
    struct Row {
        QString version;
        bool firstTime;
        int group;
        bool windowSize;
        bool proxy, noPasswordUser, hidePassword, skipVideo, skipPerUser, offline;
    };
    // An empty version reads like 1.0. "1.10" reads like 1.1 and not like something later than
    // 1.9: the first login time is taken, but the search group stays 0. Between 1.6 and 1.7
    // nothing changes.
    const Row rows[] = {
        {"1.0", false, 0, false, false, false, false, false, false, false},
        {"", false, 0, false, false, false, false, false, false, false},
        {"1.1", true, 0, false, false, false, false, false, false, false},
        {"1.10", true, 0, false, false, false, false, false, false, false},
        {"1.2", true, 2, true, false, false, false, false, false, false},
        {"1.3", true, 2, true, true, false, false, false, false, false},
        {"1.4", true, 2, true, true, true, false, false, false, false},
        {"1.5", true, 2, true, true, true, true, false, false, false},
        {"1.6", true, 2, true, true, true, true, true, false, false},
        {"1.7", true, 2, true, true, true, true, true, false, false},
        {"1.8", true, 2, true, true, true, true, true, true, false},
        {"1.9", true, 2, true, true, true, true, true, true, true},
    };
    // Shared by all rows, so the version is the only difference between them. The Updater element
    // is unknown to the reader and must not disturb the rest.
    const QString children =
        QString("<Language Value=\"ca\"/>"
                "<WindowLocation mainWindowXPosition=\"11\" mainWindowYPosition=\"12\" "
                "mainWindowWidth=\"700\" mainWindowHeight=\"500\"/>"
                "<FirstTime FirstLoginTime=\"%1\" IsFirstLogin=\"false\" IsFirstManualSearch=\"false\" "
                "IsFirstCaptureSearch=\"false\"/>"
                "<LastSearchGroup SelectedGroup=\"2\"/>"
                "<Proxy Server=\"proxy.local\" Port=\"3128\" Username=\"pu\" Password=\"pp\" LocalAddresses=\"\" "
                "ScriptURL=\"\" UseAutoDetect=\"false\" UseProxy=\"true\" UseScriptAuto=\"false\"/>"
                "<NoPasswordLogin Username=\"np\" HidePasswordLoginNoPassword=\"true\"/>"
                "<SkipWelcomeVideo SkipWelcomeVideo=\"true\"/>"
                "<SkipWelcomeVideoPerUser SkipWelcomeVideoPerUser=\";ann;\"/>"
                "<OfflineMode AuthorizedToGoOffline=\"true\" OfflineSearchOnly=\"true\"/>"
                "<Updater Version=\"3\"/>")
            .arg("Sun Feb 3 04:05:06 2019");

    // Each row replaces the file and loads a fresh store, so nothing read under one version
    // carries over to the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version.toStdString());
        writeSettingsXml(document(row.version, children));
        auto settings = loadedStore();
        EXPECT_EQ(settings->language(), 3);
        // Compares two truth values: with a row value of false the time must differ from the one
        // in the file, not merely go unchecked.
        EXPECT_EQ(settings->firstLoginTime() == kFirstLogin, row.firstTime);
        // The three first-use flags are taken at every version, even at 1.0 where the login time
        // next to them is not.
        EXPECT_FALSE(settings->isFirstLogin());
        EXPECT_FALSE(settings->isFirstManualSearch());
        EXPECT_FALSE(settings->isFirstCaptureSearch());
        EXPECT_EQ(settings->lastSearchGroup(), row.group);
        EXPECT_EQ(settings->mainWindowXPosition(), 11);
        EXPECT_EQ(settings->mainWindowYPosition(), 12);
        // The position is read at every version, but the size only from 1.2 on; before that the
        // default of 480 by 400 stays.
        EXPECT_EQ(settings->mainWindowWidth(), row.windowSize ? 700 : 480);
        EXPECT_EQ(settings->mainWindowHeight(), row.windowSize ? 500 : 400);
        EXPECT_EQ(settings->isProxyManual(), row.proxy);
        EXPECT_EQ(settings->proxyServer() == "proxy.local", row.proxy);
        EXPECT_EQ(settings->noPasswordLoginUsername() == "np", row.noPasswordUser);
        EXPECT_EQ(settings->hidePasswordLoginNoPassword(), row.hidePassword);
        EXPECT_EQ(settings->skipWelcomeVideoForUser("ann"), row.skipPerUser);
        EXPECT_EQ(settings->authorizedToGoOffline(), row.offline);
        EXPECT_EQ(settings->offlineSearchOnly(), row.offline);

        // The skip-video flag has no accessor: it travels back into the file.
        settings->save();
        const QByteArray saved = openedSettingsFile();
        EXPECT_EQ(savedElement(saved, "SkipWelcomeVideo").attribute("SkipWelcomeVideo"),
                  row.skipVideo ? QString("true") : QString("false"));
        EXPECT_EQ(savedElement(saved, "LastSearchGroup").attribute("SelectedGroup"), QString::number(row.group));
        EXPECT_EQ(QDomDocument().setContent(saved), true);
    }
}

// Shows that the false flags in the test above come from the FirstTime element and not from the
// old version itself: without children they keep their default of true.
TEST_F(SettingsFile, OldFileWithoutChildrenKeepsFirstUseFlags)
{
    writeSettingsXml(document("1.0", ""));
    auto settings = loadedStore();
    EXPECT_TRUE(settings->isFirstLogin());
    EXPECT_TRUE(settings->isFirstManualSearch());
    EXPECT_TRUE(settings->isFirstCaptureSearch());
    EXPECT_EQ(settings->mainWindowWidth(), 480);
    EXPECT_EQ(settings->mainWindowHeight(), 400);
}

// One small file per rule, all at version 1.9 so that no version gate interferes. Each row loads
// its children, runs its own check and may name a line the log must hold.
TEST_F(SettingsFile, ReadingRules)
{
    using Check = std::function<void(Settings&)>;
    // An empty logLine means that the log is not looked at, not that it must be empty. A check
    // gets a freshly loaded store.
    struct Row {
        const char* name;
        QString children;
        Check check;
        QString logLine;
    };
    // Two entries, a and b, spread over six lists that match by position: a is active with covers
    // e1 and d1, b is inactive with e2 and d2. The empty description of b still takes up its place
    // after the comma.
    const QString twoContents =
        QString("<Contents order=\"a,b\" active=\"1,0\" enable=\"e1,e2\" disable=\"d1,d2\" "
                "description=\"%1,%2\" productName=\"%3,%4\"/>")
            .arg(hex("first"), hex(""), hex(QString::fromUtf8("Dicionário")), hex("B"));
    const QList<Row> rows = {
        {"language code without case, later element wins",
         "<Language Value=\"EN\"/><Language Value=\"it\"/><LanguageContents Value=\"Es\"/>",
         [](Settings& s) {
             // "EN" is accepted but then replaced by the later "it", which is 5; "Es" gives 1 in
             // spite of its capital.
             EXPECT_EQ(s.language(), 5);
             EXPECT_EQ(s.languageContents(), 1);
         },
         ""},
        {"unknown language", "<Language Value=\"fr\"/>", [](Settings& s) { EXPECT_EQ(s.language(), 0); },
         "Invalid Language node"},
        {"language contents without value", "<LanguageContents/>", [](Settings&) {},
         "Invalid Language Contents node"},
        {"auto-login TRUE", "<AutoLogin Value=\"TRUE\" Username=\"u\" Password=\"p\"/>",
         [](Settings& s) {
             EXPECT_TRUE(s.autoLogin());
             EXPECT_EQ(s.username(), QString("u"));
             EXPECT_EQ(s.password(), QString("p"));
         },
         ""},
        {"auto-login off forgets the account", "<AutoLogin Value=\"false\" Username=\"u\" Password=\"p\"/>",
         [](Settings& s) {
             // Username and password are given in the file, but with auto-login off they are
             // dropped on loading.
             EXPECT_FALSE(s.autoLogin());
             EXPECT_TRUE(s.username().isEmpty());
             EXPECT_TRUE(s.password().isEmpty());
         },
         ""},
        {"auto-login without password",
         "<AutoLogin Value=\"false\" Username=\"u\"/>",
         [](Settings& s) {
             // A missing password attribute makes the whole element invalid. Its Value of false is
             // not used either, so auto-login stays at its default of true.
             EXPECT_TRUE(s.autoLogin());
             EXPECT_TRUE(s.username().isEmpty());
         },
         "Invalid AutoLogin node"},
        {"capture combo without case", "<General CaptureCombo=\"shiftrightclick\"/>",
         [](Settings& s) { EXPECT_EQ(s.captureCombo(), 2); }, ""},
        {"unknown capture combo", "<General CaptureCombo=\"AltRightClick\"/><General CaptureCombo=\"MiddleClick\" SpeechRate=\"4\"/>",
         [](Settings& s) {
             // The first element sets 3. The unknown name in the second is logged and leaves that
             // 3 in place, while the speech rate beside it is still read.
             EXPECT_EQ(s.captureCombo(), 3);
             EXPECT_EQ(s.speechRate(), 4);
         },
         "Invalid CaptureCombo attribute: MiddleClick"},
        {"general without capture combo", "<General MinimizeToTray=\"True\" HasUserAnsweredAccount=\"no\"/>",
         [](Settings& s) {
             // The missing CaptureCombo is logged, yet the other attributes of the element count.
             // "True" is accepted in any case, and "no" is read as false.
             EXPECT_TRUE(s.minimizeToTray());
             EXPECT_FALSE(s.hasUserAnsweredAccount());
         },
         "Invalid General node"},
        {"unparsable search time", "<General CaptureCombo=\"WinLeftClick\" LastSearchTime=\"yesterday\"/>",
         [](Settings& s) { EXPECT_FALSE(s.lastSearchTime().isValid()); }, ""},
        {"installation id without value", "<InstallationId/>",
         [](Settings& s) { EXPECT_TRUE(s.installationId().isEmpty()); }, "Invalid InstallationId node"},
        {"window location partly given", "<WindowLocation mainWindowWidth=\"600\" mainWindowXPosition=\"x\"/>",
         [](Settings& s) {
             // Each attribute stands alone: the width is taken, the missing height keeps its
             // default of 400, and an x position that is no number becomes 0.
             EXPECT_EQ(s.mainWindowWidth(), 600);
             EXPECT_EQ(s.mainWindowHeight(), 400);
             EXPECT_EQ(s.mainWindowXPosition(), 0);
         },
         "Invalid WindowLocation node: missing attribute (mainWindowHeight)"},
        {"number flags and integers", "<Preferences showImg=\"0\" gicder=\"7\" gicobs=\"no\" textSize=\"x\"/>",
         [](Settings& s) {
             // A flag is read as a number: 0 is false, 7 is true, and "no" is no number and so
             // false. The absent gicsin keeps its default of true, while a text size that cannot
             // be read becomes 0.
             EXPECT_FALSE(s.searchPreferences().showImg);
             EXPECT_TRUE(s.searchPreferences().gicder);
             EXPECT_FALSE(s.searchPreferences().gicobs);
             EXPECT_TRUE(s.searchPreferences().gicsin);
             EXPECT_EQ(s.searchPreferences().textSize, 0);
         },
         ""},
        {"selected group out of range", "<LastSearchGroup SelectedGroup=\"5\"/>",
         [](Settings& s) { EXPECT_EQ(s.lastSearchGroup(), 0); }, ""},
        {"selected group 2", "<LastSearchGroup SelectedGroup=\"2\"/>",
         [](Settings& s) { EXPECT_EQ(s.lastSearchGroup(), 2); }, ""},
        {"contents", twoContents,
         [](Settings& s) {
             // A failed ASSERT leaves only this lambda, before at(0) and at(1) are reached; the
             // loop goes on with the next row.
             ASSERT_EQ(s.contents().size(), 2);
             EXPECT_TRUE(s.contents().at(0).active);
             EXPECT_FALSE(s.contents().at(1).active);
             EXPECT_EQ(s.contents().at(0).description, QString("first"));
             EXPECT_EQ(s.contents().at(0).productName, QString::fromUtf8("Dicionário"));
             EXPECT_EQ(s.contents().at(1).enabledCoverUrl, QString("e2"));
             EXPECT_EQ(s.contents().at(1).disabledCoverUrl, QString("d2"));
         },
         ""},
        {"two contents elements append", twoContents + twoContents,
         [](Settings& s) { EXPECT_EQ(s.contents().size(), 4); }, ""},
        {"contents lists of different sizes",
         "<Contents order=\"a,b\" active=\"1\" enable=\",\" disable=\",\" description=\",\" productName=\",\"/>",
         [](Settings& s) { EXPECT_TRUE(s.contents().isEmpty()); },
         "Contents node doesn't have same size lists 'order' and 'active'"},
        {"contents without one list", "<Contents order=\"a\" active=\"1\" enable=\"\" disable=\"\" description=\"\"/>",
         [](Settings& s) { EXPECT_TRUE(s.contents().isEmpty()); }, ""},
        {"empty contents list",
         "<Contents order=\"\" active=\"\" enable=\"\" disable=\"\" description=\"\" productName=\"\"/>",
         [](Settings& s) { EXPECT_TRUE(s.contents().isEmpty()); }, ""},
        {"proxy without every attribute", "<Proxy Server=\"s\" Port=\"1\"/>",
         [](Settings& s) { EXPECT_TRUE(s.proxyServer().isEmpty()); }, "Invalid Proxy node"},
        {"password-less login without attributes", "<NoPasswordLogin/>", [](Settings&) {},
         "Invalid HidePasswordLoginNoPassword node"},
        {"skip lists without attributes", "<SkipWelcomeVideo/><SkipWelcomeVideoPerUser/>", [](Settings&) {},
         "Invalid SkipWelcomeVideoPerUser node"},
        {"offline mode partly given", "<OfflineMode OfflineSearchOnly=\"true\"/>",
         [](Settings& s) {
             // The two attributes are read separately, so the one present is kept, unlike Proxy,
             // which is dropped as a whole when attributes are missing.
             EXPECT_FALSE(s.authorizedToGoOffline());
             EXPECT_TRUE(s.offlineSearchOnly());
         },
         "Invalid AuthorizedToGoOffline node"},
        {"unknown elements, text and comments are ignored",
         "text<!-- note --><Unknown Value=\"1\"/><Language Value=\"ru\"/>",
         [](Settings& s) { EXPECT_EQ(s.language(), 4); }, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Moves the start of the new log part to the current end, so that newLog() covers this row
        // alone. Otherwise a message from an earlier row could satisfy the check.
        m_logStart = QFileInfo(AppLog::instance()->filePath()).size();
        writeSettingsXml(document("1.9", row.children));
        auto settings = loadedStore();
        row.check(*settings);
        if (!row.logLine.isEmpty()) {
            EXPECT_TRUE(newLog().contains(row.logLine)) << newLog().toStdString();
        }
        // An invalid element is skipped without condemning the file, so no copy is put aside as it
        // is for a file that cannot be used.
        EXPECT_FALSE(QFile::exists(settingsPath() + ".unreadable"));
    }
}

// Root, version attribute, elements and attributes are all written in another case than a save
// uses, and must still be found.
TEST_F(SettingsFile, NamesMatchWithoutCase)
{
    writeSettingsXml("<zeltosettings version=\"1.9\"><language value=\"es\"/>"
                     "<GENERAL captureCOMBO=\"CtrlRightClick\"/></zeltosettings>");
    auto settings = loadedStore();
    EXPECT_EQ(settings->language(), 1);
    EXPECT_EQ(settings->captureCombo(), 1);
}

TEST_F(SettingsFile, FirstRunCreatesTheFileAndSetsUpTheDesktop)
{
    // Has to exist before the load, which adds the hotkey to it. The second group shows whether
    // the new line lands inside [Desktop Entry] or merely at the end of the file.
    writeFile(startMenuShortcutPath(), "[Desktop Entry]\nType=Application\nName=Zelto\n\n[Other]\nKey=1\n");
    auto settings = loadedStore();

    EXPECT_TRUE(settings->isFirstExecution());
    // On a first run the question is still open, while a later run whose file lacks the attribute
    // counts it as answered.
    EXPECT_FALSE(settings->hasUserAnsweredAccount());
    EXPECT_FALSE(settings->hasLoggedOnThisMachine());
    EXPECT_TRUE(QFile::exists(settingsPath()));
    EXPECT_TRUE(isAutoRunEnabled());
    // Guards last() below, which must not be called on an empty list.
    ASSERT_FALSE(analytics.reported.isEmpty());
    EXPECT_EQ(analytics.reported.last(), qMakePair(QString("Settings.AutoRun"), QString("true")));
    const QString entry = QString::fromUtf8(readFile(startMenuShortcutPath()));
    // The hotkey line follows the last key of its group, ahead of the blank line, and the other
    // group is left as it was.
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Application\nName=Zelto\nX-Zelto-Hotkey=Ctrl+Shift+Z\n"))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains("[Other]\nKey=1\n"));
    EXPECT_TRUE(newLog().contains("Settings file does not exist, creating a default one."));

    // The created file holds the defaults; the next run is no first run.
    auto second = loadedStore();
    EXPECT_FALSE(second->isFirstExecution());
    // Stays false on the second run because the first run wrote it to the file; an absent
    // attribute would give true.
    EXPECT_FALSE(second->hasUserAnsweredAccount());
    EXPECT_EQ(second->language(), 0);
    EXPECT_TRUE(second->autoLogin());
    EXPECT_TRUE(second->isFirstLogin());
    EXPECT_EQ(second->captureCombo(), 0);
    EXPECT_TRUE(second->contents().isEmpty());
}

TEST_F(SettingsFile, LaterRunTakesTheAnsweredFlagFromTheFile)
{
    // Tries both values, since true alone could not be told from the default of a later run.
    for (const char* flag : {"true", "false"}) {
        writeSettingsXml(document("1.9", QString("<General CaptureCombo=\"WinLeftClick\" "
                                                 "HasUserAnsweredAccount=\"%1\"/>").arg(flag)));
        auto settings = loadedStore();
        EXPECT_FALSE(settings->isFirstExecution());
        EXPECT_EQ(settings->hasUserAnsweredAccount(), QString(flag) == "true");
    }
    // Without the attribute a later run counts the question as answered.
    writeSettingsXml(document("1.9", "<Language Value=\"en\"/>"));
    EXPECT_TRUE(loadedStore()->hasUserAnsweredAccount());
}

// Goes through files that cannot be used as a whole. Each one must give defaults without posing as
// a first run, and what was in the file must not be lost.
TEST_F(SettingsFile, BadFilesGiveDefaultsAndKeepACopy)
{
    QByteArray otherKey;
    {
        // Sealing with a different key part means switching it for a moment. The built-in part is
        // kept here and put back at the end of the block, because the sealing and loading that
        // follow depend on it.
        const QByteArray builtIn = cipherKeyPart();
        ASSERT_TRUE(setCipherKeyPart("fedcba9876543210fed"));
        otherKey = sealed(document("1.9", "<Language Value=\"ca\"/>"));
        ASSERT_TRUE(setCipherKeyPart(builtIn));
    }
    // Sealed only after the built-in key part is back. The truncated row cuts this in half, so
    // that it fails for its length and not for its key.
    const QByteArray good = sealed(document("1.9", "<Language Value=\"ca\"/>"));
    // rewritten says whether the load replaces the file with a default one, and copyKept whether
    // the old bytes are put aside under the name ending in ".unreadable".
    struct Row {
        const char* name;
        QByteArray file;
        QString logLine;
        bool rewritten;
        bool copyKept;
    };
    // Only the file that opens but is not XML is rewritten; the others stay untouched. An empty
    // file has nothing worth keeping and gets no copy. "1.9.1" already counts as newer than 1.9
    // and is refused, although it differs only in the last part.
    const QList<Row> rows = {
        {"empty", QByteArray(), "Error reading the settings file (or maybe the file is empty).", false, false},
        {"not sealed", "<ZeltoSettings Version=\"1.9\"/>", "Error while decrypting the contents of the settings file.",
         false, true},
        {"sealed with another key", otherKey, "Error while decrypting the contents of the settings file.", false,
         true},
        {"truncated", good.left(good.size() / 2), "Error while decrypting the contents of the settings file.", false,
         true},
        {"not XML", sealed("Language=ca; this is no XML <"), "Error parsing settings file, creating a default one.",
         true, true},
        {"newer version", sealed(document("1.9.1", "<Language Value=\"ca\"/>")), "Incompatible settings version",
         false, true},
        {"newer major version", sealed(document("2.0", "<Language Value=\"ca\"/>")),
         "Incompatible settings version", false, true},
        {"other root", sealed("<Settings Version=\"1.9\"><Language Value=\"ca\"/></Settings>"),
         "Invalid root element at settings.xml", false, true},
        {"no version", sealed("<ZeltoSettings><Language Value=\"ca\"/></ZeltoSettings>"), "Missing version attribute",
         false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_logStart = QFileInfo(AppLog::instance()->filePath()).size();
        // Removes the copy left by the previous row, so that the check for its existence below
        // speaks for this row only.
        QFile::remove(settingsPath() + ".unreadable");
        writeFile(settingsPath(), row.file);

        auto settings = loadedStore();
        EXPECT_EQ(settings->language(), 0);
        // A file that exists but cannot be used is no first run, so the user is not asked the
        // account question again.
        EXPECT_FALSE(settings->isFirstExecution());
        EXPECT_TRUE(settings->hasUserAnsweredAccount());
        const QString log = newLog();
        EXPECT_TRUE(log.contains(row.logLine)) << log.toStdString();

        const QByteArray now = readFile(settingsPath());
        if (row.rewritten) {
            // The replacement must itself be sealed and hold the defaults: "df" stands where the
            // other rows have "ca".
            QByteArray plain;
            ASSERT_TRUE(openMessage(now, plain));
            EXPECT_TRUE(plain.contains("<Language Value=\"df\"/>"));
        } else {
            EXPECT_EQ(now, row.file);
        }
        EXPECT_EQ(QFile::exists(settingsPath() + ".unreadable"), row.copyKept);
        if (row.copyKept) {
            // The copy holds the same bytes as the bad file, still sealed if it was, and not some
            // decoded form.
            EXPECT_EQ(readFile(settingsPath() + ".unreadable"), row.file);
            EXPECT_TRUE(log.contains("a copy is kept at"));
        }
    }
}

// With text_file set in the testing settings, a save also writes its XML unsealed under that name.
// That copy must carry the other values but neither password.
TEST_F(SettingsFile, PlainCopyLeavesOutPasswords)
{
    writeFile(QDir(m_dataDir).filePath("testing_settings.xml"),
              "<TestingSettings><Settings text_file=\"plain_settings.xml\"/></TestingSettings>");
    // TestingSettings is one shared instance, so the folder has to be set before load() can find
    // the file just written.
    TestingSettings::instance()->setDataDir(m_dataDir);
    TestingSettings::instance()->load();

    auto settings = newStore();
    settings->setUsername("ana");
    settings->setPassword("login-secret");
    settings->setProxyPassword("proxy-secret");
    settings->save();

    // Points the shared instance at a folder without such a file and loads again, so that later
    // tests write no plain copy. This comes before the checks because a failed ASSERT would leave
    // the test early.
    TestingSettings::instance()->setDataDir(path("nowhere"));
    TestingSettings::instance()->load();

    const QByteArray plain = readFile(QDir(m_dataDir).filePath("plain_settings.xml"));
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_EQ(savedElement(plain, "AutoLogin").attribute("Username"), QString("ana"));
    EXPECT_TRUE(savedElement(plain, "AutoLogin").attribute("Password").isEmpty());
    EXPECT_TRUE(savedElement(plain, "Proxy").attribute("Password").isEmpty());
    // Both passwords contain this word, so one search covers them wherever they might appear in
    // the file.
    EXPECT_FALSE(plain.contains("secret"));
    // The sealed file must still hold the password; leaving it out applies to the plain copy
    // alone.
    EXPECT_EQ(savedElement(openedSettingsFile(), "AutoLogin").attribute("Password"), QString("login-secret"));
}

// A save does not create a missing folder. It returns false, logs the full path and leaves nothing
// behind.
TEST_F(SettingsFile, SaveIntoMissingFolderIsLogged)
{
    Settings settings;
    settings.setDataDir(path("missing/folder"));
    EXPECT_FALSE(settings.save());
    EXPECT_TRUE(newLog().contains("Unable to write settings file: cannot save " + path("missing/folder/settings.xml")));
    EXPECT_FALSE(QFile::exists(path("missing/folder/settings.xml")));
}

// A save that can wait is written off the caller's thread, the newest of
// those waiting wins, and a save made here afterwards is never overtaken.
TEST_F(SettingsFile, SavesThatCanWaitAreWrittenElsewhereAndInOrder)
{
    auto settings = newStore();
    {
        // Counts saves only within this block, so that the second half of the test starts again
        // from zero.
        const SettingsSaveCounter saves;
        for (int i = 1; i <= 20; ++i) {
            settings->setUsername(QString("later-%1").arg(i));
            settings->saveLater();
        }
        // Waits for the saves handed off. Without it the counts and the file could be looked at
        // while a write is still to come.
        settings->finishSaves();
        EXPECT_EQ(saves.here(), 0);
        // Anything from 1 to 20 is right: a newer state may replace one still waiting, so how many
        // are written depends on timing.
        EXPECT_GE(saves.elsewhere(), 1);
        EXPECT_LE(saves.elsewhere(), 20);
    }
    EXPECT_EQ(savedElement(openedSettingsFile(), "AutoLogin").attribute("Username"), QString("later-20"));

    {
        const SettingsSaveCounter saves;
        // Each round leaves one save waiting and then makes a direct one. If a waiting save could
        // land after the direct one, the file would end with "handed-off".
        for (int i = 0; i < 20; ++i) {
            settings->setUsername("handed-off");
            settings->saveLater();
            settings->setUsername("here");
            EXPECT_TRUE(settings->save());
        }
        settings->finishSaves();
        // Each direct save must be written on this thread. Writes made elsewhere are not counted
        // here, as an overtaken one may be dropped.
        EXPECT_EQ(saves.here(), 20);
    }
    EXPECT_EQ(savedElement(openedSettingsFile(), "AutoLogin").attribute("Username"), QString("here"));
}

namespace {

// A disk that holds every write of settings.xml made off the test's thread
// until released (or until a generous limit, so that a fault cannot hang
// the run).
class HeldDisk
{
public:
    // The state is static and outlives each object, so it is reset here, before the hook is
    // installed and another thread can call it. As the state is shared, only one HeldDisk may
    // exist at a time.
    HeldDisk()
    {
        s_owner = QThread::currentThreadId();
        s_held = 0;
        s_released = false;
        AtomicSave::setFault(&hold);
    }
    // Releases first, so that a write still sleeping in hold() gets out, and only then takes the
    // hook away.
    ~HeldDisk()
    {
        release();
        AtomicSave::setFault(nullptr);
    }
    HeldDisk(const HeldDisk&) = delete;
    HeldDisk& operator=(const HeldDisk&) = delete;

    // Waits up to 30 seconds for a write to arrive. The count never goes down during the life of
    // the object, so this stays true after the write has been released.
    bool holdsAWrite() const { return QTest::qWaitFor([] { return s_held > 0; }, 30000); }
    // Also true once the time limit in hold() has run out, which is how a test notices that
    // something waited for the disk.
    bool released() const { return s_released; }
    void release() { s_released = true; }

private:
    // Called at the steps of a save. It returns 0 in each case, so a write is only delayed and
    // then goes on as usual.
    static int hold(AtomicSave::Step step, const std::string& path)
    {
        // Lets everything pass but the opening of settings.xml on another thread. Holding the
        // test's own thread would block the one that has to call release().
        if (step != AtomicSave::Step::Open || QThread::currentThreadId() == s_owner
            || !QString::fromStdString(path).endsWith(QLatin1String("/settings.xml")))
            return 0;
        // Counted before the wait starts, since holdsAWrite() must see the write while it is being
        // held.
        ++s_held;
        QElapsedTimer held;
        held.start();
        while (!s_released && held.elapsed() < 20000)
            QThread::msleep(5);
        // Reached by release() or by the 20 second limit. Setting the flag in the second case
        // records that the limit ran out and lets later writes through at once.
        s_released = true;
        return 0;
    }

    // Set before the hook is installed and not changed while it is in use, so it needs no atomic.
    // The two below are changed while both threads run.
    static inline Qt::HANDLE s_owner = nullptr;
    static inline std::atomic<int> s_held{0};
    static inline std::atomic<bool> s_released{false};
};

} // namespace

// On the window's thread a save never waits for the disk, not even behind a
// write that hangs there; the last state is in the file once the writes
// end. Another thread's save still writes there and then.
TEST_F(SettingsFile, SavesOnTheWindowsThreadNeverWaitForTheDisk)
{
    auto settings = newStore();
    // From here on this thread counts as the window's, so save() hands its write over instead of
    // making it here.
    settings->setWindowThread(QThread::currentThread());
    {
        // The block ends before finishSaves(), and with it the hold. Inside the block,
        // finishSaves() would sit behind the held write until the time limit.
        const HeldDisk disk;
        settings->setUsername("first");
        settings->saveLater();
        // Makes sure that a write really hangs before the loop starts; otherwise the saves below
        // might finish without ever meeting a busy disk.
        ASSERT_TRUE(disk.holdsAWrite());
        for (int i = 1; i <= 5; ++i) {
            settings->setUsername(QString("window-%1").arg(i));
            // True here cannot mean that the file is written, as the disk is still held; it means
            // that the save was taken on.
            EXPECT_TRUE(settings->save());
        }
        // A save that waited would be stuck until the 20 second limit, which sets the released
        // flag, so an unset flag proves that none of the five did.
        EXPECT_FALSE(disk.released()) << "a save on the window's thread waited for the held write";
    }
    settings->finishSaves();
    EXPECT_EQ(savedElement(openedSettingsFile(), "AutoLogin").attribute("Username"), QString("window-5"));

    // With no window thread set, the same thread writes directly again, and the count below must
    // show exactly that one save.
    settings->setWindowThread(nullptr);
    const SettingsSaveCounter saves;
    settings->setUsername("here");
    EXPECT_TRUE(settings->save());
    EXPECT_EQ(saves.here(), 1);
    EXPECT_EQ(savedElement(openedSettingsFile(), "AutoLogin").attribute("Username"), QString("here"));
}
