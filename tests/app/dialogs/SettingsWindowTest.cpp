/*
 * Checks what the settings dialog reads on opening and what a save reaches: the stored settings,
 * the analytics queue, the capture hooks, the autostart entry, the main window's language slots
 * and the style request. Settings, Analytics and the hooks are shared by the whole process, so the
 * fixture gives each test an empty queue and disconnects the reporting afterwards. A typical test
 * stores values, opens the dialog on a fake main window, changes a widget found by object name,
 * saves and looks at one of those places. Environment variables choose the dictionary folder, the
 * connection state and the hook record.
 */
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

#include "DialogTestSupport.h"
#include "LibraryDialogsSupport.h"
#include "capture/OrvantisHooks.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "core/SystemUtils.h"
#include "desktop/AutoRun.h"
#include "dialogs/SettingsWindow.h"
#include "offline/ManagerOffline.h"
#include "services/Analytics.h"

namespace {

// The main window's language slots as the dialog reaches them: each
// switches the stored language and writes its code into the preferences.
class FakeMainWindow : public QWidget
{
    Q_OBJECT

public:
    QStringList calls;

public slots:
    // The slot names are part of the test: calls receives them as text, and they are compared with
    // the slot expected for the chosen list row. Since the class uses Q_OBJECT inside a source
    // file, the .moc include at the end has to stay.
    void slotActionSpanish() { switchTo(Language::Spanish, "slotActionSpanish"); }
    void slotActionEnglish() { switchTo(Language::English, "slotActionEnglish"); }
    void slotActionCatalan() { switchTo(Language::Catalan, "slotActionCatalan"); }
    void slotActionRussian() { switchTo(Language::Russian, "slotActionRussian"); }
    void slotActionItalian() { switchTo(Language::Italian, "slotActionItalian"); }

private:
    void switchTo(Language::LangEnum language, const char* name)
    {
        calls << QString::fromLatin1(name);
        Settings* settings = Settings::instance();
        settings->setLanguage(language);
        settings->searchPreferences().language = languageCode(language);
        settings->save();
    }
};

class SettingsWindowTest : public LibraryDialogsTest
{
protected:
    void SetUp() override
    {
        // No dictionaries unless a test names some.
        ASSERT_TRUE(noDictionaries.isValid());
        // Set before the base set-up runs, so that anything created there already finds the empty
        // folder.
        qputenv("ZELTO_DICTIONARY_FOLDER", noDictionaries.path().toUtf8());
        LibraryDialogsTest::SetUp();
        // As the entry point does: the settings report to analytics. The
        // queue is bounded: each test starts with an empty one of its own.
        Analytics::instance()->setDataDir(home.path());
        // Emptied before the settings are connected to it, so a test starts counting from zero.
        emptyAnalyticsQueue();
        Settings::instance()->setAnalytics(Analytics::instance());
    }

    // Nothing of this test's is left queued, and the settings report to no one.
    void TearDown() override
    {
        // Disconnected first, so that neither the emptying nor the base tear-down can queue
        // anything more through the settings.
        Settings::instance()->setAnalytics(nullptr);
        emptyAnalyticsQueue();
        LibraryDialogsTest::TearDown();
    }

    // Replaces the queue by way of its file: an empty list is written and loadPending() then reads
    // it in. The file is closed first, because buffered text might otherwise not be on disk when
    // it is read.
    static void emptyAnalyticsQueue()
    {
        QFile pending(Analytics::instance()->pendingFilePath());
        ASSERT_TRUE(pending.open(QIODevice::WriteOnly | QIODevice::Truncate));
        pending.write("{\"pending\":[]}");
        pending.close();
        Analytics::instance()->loadPending();
    }

    template <typename T>
    static T* child(QWidget& dialog, const char* name)
    {
        T* widget = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    static void save(QWidget& dialog) { child<QPushButton>(dialog, "pushButtonSave")->click(); }

    // The analytics items with this name queued since the test began.
    static QStringList queued(const QString& name)
    {
        // Values stay in queue order, so last() is the newest one, and a size taken before an
        // action shows how many items it added.
        QStringList values;
        for (const Analytics::Item& item : Analytics::instance()->pending()) {
            if (item.name == name)
                values << item.value;
        }
        return values;
    }

    QString autostartFile() const { return home.path() + "/config/autostart/zelto.desktop"; }

    QTemporaryDir noDictionaries;
    FakeMainWindow mainWindow;
};

} // namespace

TEST_F(SettingsWindowTest, OpensWithTheStoredValues)
{
    Settings* settings = Settings::instance();
    // Text sizes are stored from 1 while list rows count from 0, so 4 has to show as row 3. The
    // combination is stored as its row number, so 2 stays 2.
    settings->searchPreferences().textSize = 4;
    settings->setCaptureCombo(2);
    settings->setAutoRun(true);
    settings->setZeltoDecidesWindowPosition(false);
    settings->setOfflineSearchOnly(true);
    settings->setLanguage(Language::Catalan);
    settings->setSpeechRate(-4);
    settings->setMinimizeToTray(true);

    SettingsWindow dialog(&mainWindow);
    EXPECT_EQ(child<QComboBox>(dialog, "comboBoxGeneralTextSize")->currentIndex(), 3);
    QComboBox* combos = child<QComboBox>(dialog, "comboBoxGeneralSearchCombo");
    ASSERT_EQ(combos->count(), 4);
    EXPECT_EQ(combos->itemText(1), QString("Ctrl + Clic botón derecho"));
    EXPECT_EQ(combos->currentIndex(), 2);
    EXPECT_EQ(combos->currentText(), QString("Mayúsculas + Clic botón derecho"));
    EXPECT_TRUE(child<QCheckBox>(dialog, "checkBoxGeneralAutoRun")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "checkBoxGeneralZeltoDecidesWindowPosition")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(dialog, "checkBoxOfflineSearchOnly")->isChecked());
    QComboBox* languages = child<QComboBox>(dialog, "comboBoxLanguageSettings");
    EXPECT_EQ(languages->currentIndex(), 2);
    const QStringList codes{"es", "en", "ca", "ru", "it"};
    for (int i = 0; i < codes.size(); ++i)
        EXPECT_EQ(languages->itemData(i).toString(), codes.at(i));
    // Hidden sections still hold the stored values.
    EXPECT_TRUE(child<QCheckBox>(dialog, "checkBoxGeneralMinimizeToTray")->isHidden());
    EXPECT_TRUE(child<QSlider>(dialog, "sliderSpeechRate")->isHidden());
    EXPECT_EQ(child<QSlider>(dialog, "sliderSpeechRate")->value(), -4);
    EXPECT_TRUE(child<QCheckBox>(dialog, "checkBoxGeneralMinimizeToTray")->isChecked());
    // Local mode only with a working dictionary.
    const bool dictionaries = ManagerOffline::instance()->hasWorkingDictionaries();
    EXPECT_EQ(child<QCheckBox>(dialog, "checkBoxOfflineSearchOnly")->isHidden(), !dictionaries);
    EXPECT_EQ(child<QLabel>(dialog, "label1_checkBoxOfflineSearchOnly")->isHidden(), !dictionaries);
}

// On Linux the key of the first combination is the Super key, named so in
// every language, and its text fits the list.
TEST_F(SettingsWindowTest, TheFirstCombinationNamesTheSuperKeyInEachLanguage)
{
    const struct {
        Language::LangEnum language;
        const char* text;
    } rows[] = {
        { Language::Spanish, "Tecla Super + Clic" },
        { Language::English, "Super key + Click" },
        { Language::Catalan, "Tecla Super + Clic" },
        { Language::Russian, "Клавиша Super + щелчок" },
        { Language::Italian, "Tasto Super + Clic" },
    };
    Settings::instance()->setCaptureCombo(0);
    for (const auto& row : rows) {
        SCOPED_TRACE(languageCode(row.language).toStdString());
        // The language has to be in force before the dialog is built, as its texts are expected in
        // that language from the start.
        dialogtest::ScopedLanguage language(row.language);
        SettingsWindow dialog(&mainWindow);
        QComboBox* combos = child<QComboBox>(dialog, "comboBoxGeneralSearchCombo");
        EXPECT_EQ(combos->itemText(0), QString::fromUtf8(row.text));
        EXPECT_EQ(combos->currentText(), QString::fromUtf8(row.text));
        for (int i = 0; i < combos->count(); ++i)
            EXPECT_FALSE(combos->itemText(i).contains("Windows")) << combos->itemText(i).toStdString();
        // Shown first so that the layout has given the combo box its real width; the text must
        // then fit with 20 pixels to spare.
        dialog.show();
        EXPECT_LE(combos->fontMetrics().horizontalAdvance(combos->currentText()), combos->width() - 20);
    }
}

TEST_F(SettingsWindowTest, TheCommandKeyCombinationBecomesTheWindowsKeyOnOpeningEvenWhenCancelled)
{
    // The list has rows 0 to 3, so 4 has no row of its own and opening the dialog has to replace
    // it with 0.
    Settings::instance()->setCaptureCombo(4);
    // Taken after 4 was stored, so an item queued by that call is not mistaken for the one the
    // dialog adds.
    const int before = queued("Settings.CaptureCombo").size();
    {
        SettingsWindow dialog(&mainWindow);
        EXPECT_EQ(child<QComboBox>(dialog, "comboBoxGeneralSearchCombo")->currentIndex(), 0);
        child<QPushButton>(dialog, "pushButtonCancel")->click();
    }
    EXPECT_EQ(Settings::instance()->captureCombo(), 0);
    const QStringList values = queued("Settings.CaptureCombo");
    ASSERT_EQ(values.size(), before + 1);
    EXPECT_EQ(values.last(), QString("WinLeftClick"));
    EXPECT_TRUE(mainWindow.calls.isEmpty());
}

TEST_F(SettingsWindowTest, ANewCombinationReinstallsTheHooksWithIt)
{
    const QString record = home.filePath("hooks.txt");
    // The recording library drops its notes when this variable is unset, so it has to be in place
    // before init() installs the hooks.
    qputenv("ZELTO_RECORDING_HOOKS_FILE", record.toUtf8());
    OrvantisHooks::setLibraryPath(QStringLiteral(ZELTO_BIN_DIR "/libzelto_recording_hooks.so"));
    OrvantisHooks::init(&mainWindow, 1, &mainWindow, 0);
    auto lines = [&] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                              : QStringList();
    };
    // The first install is awaited rather than read at once, because its line may appear after
    // init() has returned. It is kept to compare with the last row below, which goes back to
    // combination 0.
    ASSERT_TRUE(waitUntil([&] { return lines().size() == 1; })) << lines().join('|').toStdString();
    const QString installedFirst = lines().first();

    struct Row {
        int item;
        int code;
    };
    // Each row differs from the one before it, so each save has a new combination to install.
    for (const Row& row : {Row{2, 2}, Row{1, 1}, Row{3, 3}, Row{0, 0}}) {
        SCOPED_TRACE(row.code);
        const int before = lines().size();
        SettingsWindow dialog(&mainWindow);
        child<QComboBox>(dialog, "comboBoxGeneralSearchCombo")->setCurrentIndex(row.item);
        save(dialog);
        EXPECT_EQ(Settings::instance()->captureCombo(), row.code);
        // One new line means a fresh install without an uninstall noted before it, since the
        // library writes a line for either.
        ASSERT_EQ(lines().size(), before + 1);
        // Called after the line count is checked, so the new line is due to the dialog. It sets
        // the combination for which virtualKey() and mouseMessage() are then asked to build the
        // expected line.
        OrvantisHooks::setCaptureCombo(row.code);
        EXPECT_EQ(lines().last(), QStringLiteral("install %1 %2").arg(OrvantisHooks::virtualKey()).arg(OrvantisHooks::mouseMessage()));
        EXPECT_EQ(queued("Settings.CaptureCombo").last(), captureComboName(row.code));
    }
    EXPECT_EQ(lines().last(), installedFirst);

    // The same combination again: the hooks are left alone.
    const int before = lines().size();
    const int events = queued("Settings.CaptureCombo").size();
    {
        SettingsWindow dialog(&mainWindow);
        save(dialog);
    }
    EXPECT_EQ(lines().size(), before);
    EXPECT_EQ(queued("Settings.CaptureCombo").size(), events);
    // The hooks are shared by the whole process, so they are released and the library path is
    // cleared before another test runs.
    OrvantisHooks::deinit();
    OrvantisHooks::setLibraryPath(QString());
}

TEST_F(SettingsWindowTest, StartWithTheDesktopWritesAndRemovesTheAutostartEntry)
{
    ASSERT_FALSE(QFile::exists(autostartFile()));
    // A round opens with the result of the one before, which is why the box is expected at !on.
    // Ending with true leaves the entry in place to be read below.
    for (bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        SettingsWindow dialog(&mainWindow);
        EXPECT_EQ(child<QCheckBox>(dialog, "checkBoxGeneralAutoRun")->isChecked(), !on);
        child<QCheckBox>(dialog, "checkBoxGeneralAutoRun")->setChecked(on);
        save(dialog);
        EXPECT_EQ(QFile::exists(autostartFile()), on);
        EXPECT_EQ(Settings::instance()->autoRun(), on);
        EXPECT_EQ(queued("Settings.AutoRun").last(), on ? QString("true") : QString("false"));
    }
    QFile entry(autostartFile());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.contains("[Desktop Entry]"));
    EXPECT_TRUE(text.contains("/hidden"));
}

TEST_F(SettingsWindowTest, SavingSwitchesTheLanguageThroughTheMainWindowEveryTime)
{
    const char* slotNames[] = {"slotActionSpanish", "slotActionEnglish", "slotActionCatalan", "slotActionRussian",
                           "slotActionItalian"};
    const Language::LangEnum languages[] = {Language::Spanish, Language::English, Language::Catalan,
                                            Language::Russian, Language::Italian};
    // Row 4 comes twice in a row: saving an unchanged language still calls its slot once. The
    // numbers are list rows and also index slotNames and languages, so the three orders must
    // agree. The last row, 3, is what the reopened dialog has to show.
    for (int item : {1, 4, 4, 0, 2, 3}) {
        SCOPED_TRACE(item);
        mainWindow.calls.clear();
        SettingsWindow dialog(&mainWindow);
        child<QComboBox>(dialog, "comboBoxLanguageSettings")->setCurrentIndex(item);
        save(dialog);
        EXPECT_EQ(mainWindow.calls, QStringList{QString::fromLatin1(slotNames[item])});
        EXPECT_EQ(Settings::instance()->language(), languages[item]);
    }
    // Opened again, the dialog shows the language now stored.
    SettingsWindow dialog(&mainWindow);
    EXPECT_EQ(child<QComboBox>(dialog, "comboBoxLanguageSettings")->currentIndex(), 3);
    // No style request for a language change alone.
    EXPECT_TRUE(soapCalls("computeStyle").isEmpty());
}

TEST_F(SettingsWindowTest, EverySaveStoresTheCheckBoxesAndTheHiddenValuesPassThrough)
{
    Settings* settings = Settings::instance();
    settings->setSpeechRate(7);
    settings->setMinimizeToTray(true);
    settings->setOfflineSearchOnly(true);
    // Compared with the count after the save: one more item, for a value that was not changed and
    // whose box is hidden, shows that the save wrote it back.
    const int trayBefore = queued("Settings.MinimizeToTray").size();
    {
        SettingsWindow dialog(&mainWindow);
        child<QCheckBox>(dialog, "checkBoxGeneralZeltoDecidesWindowPosition")->setChecked(false);
        save(dialog);
    }
    // The caller saves once the dialog has closed.
    settings->save();
    EXPECT_EQ(queued("Settings.MinimizeToTray").size(), trayBefore + 1);
    EXPECT_FALSE(queued("Settings.SpeechRate").isEmpty());
    EXPECT_FALSE(queued("Settings.ZeltoDecidesWindowPosition").isEmpty());
    // Reads the file back, so the checks below concern what was written and not what was still in
    // memory.
    reloadSettings();
    EXPECT_EQ(settings->speechRate(), 7);
    EXPECT_TRUE(settings->minimizeToTray());
    EXPECT_FALSE(settings->zeltoDecidesWindowPosition());
    // Hidden without dictionaries, and written back as stored.
    EXPECT_TRUE(settings->offlineSearchOnly());
    // Written by renaming a finished file into place: no temporary file
    // is left beside it.
    const QStringList left = QDir(home.path()).entryList({"settings.xml*"}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{"settings.xml"});
}

TEST_F(SettingsWindowTest, ATextSizeChangeSendsOneStyleRequestWithTheNewLanguage)
{
    qputenv("ZELTO_FORCE_ONLINE", "1");
    Settings::instance()->searchPreferences().textSize = 3;
    Settings::instance()->searchPreferences().language = QStringLiteral("es");
    {
        SettingsWindow dialog(&mainWindow);
        // Both lists change in one save: row 1 is en and row 4 is size 5. The request has to carry
        // the new language, not the es stored above, so the new code must be in place when the
        // request is composed.
        child<QComboBox>(dialog, "comboBoxLanguageSettings")->setCurrentIndex(1);
        child<QComboBox>(dialog, "comboBoxGeneralTextSize")->setCurrentIndex(4);
        save(dialog);
    }
    EXPECT_EQ(Settings::instance()->searchPreferences().textSize, 5);
    ASSERT_TRUE(waitUntil([&] { return soapCalls("computeStyle").size() == 1; }));
    const QString body = QString::fromUtf8(soapCalls("computeStyle").first().body);
    EXPECT_TRUE(body.contains(">5<")) << body.toStdString();
    EXPECT_TRUE(body.contains(">en<")) << body.toStdString();
    reloadSettings();
    EXPECT_EQ(Settings::instance()->searchPreferences().textSize, 5);
}

// Offline, saving the preferences asks the service for nothing (a style
// request would log in again over the network); online again, the next
// change is the first request the service sees.
TEST_F(SettingsWindowTest, OfflineATextSizeChangeSendsNothing)
{
    // Row 4 stores size 5 while offline, then row 1 stores size 2 while online. The single request
    // must hold 2; a change held back offline and sent later would show as a second request or as
    // 5.
    Settings::instance()->searchPreferences().textSize = 3;
    const struct {
        const char* connection;
        int index;
    } rows[] = { { "0", 4 }, { "1", 1 } };
    for (const auto& row : rows) {
        qputenv("ZELTO_FORCE_ONLINE", row.connection);
        SettingsWindow dialog(&mainWindow);
        child<QComboBox>(dialog, "comboBoxGeneralTextSize")->setCurrentIndex(row.index);
        save(dialog);
        EXPECT_EQ(Settings::instance()->searchPreferences().textSize, row.index + 1);
    }
    ASSERT_TRUE(waitUntil([&] { return soapCalls("computeStyle").size() >= 1; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(soapCalls("computeStyle").size(), 1);
    const QString body = QString::fromUtf8(soapCalls("computeStyle").first().body);
    EXPECT_TRUE(body.contains(">2<")) << body.toStdString();
}

TEST_F(SettingsWindowTest, AStoredTextSizeOutsideTheListSelectsNothingAndSendsNothing)
{
    // The row is the size minus 1, so 6 falls past the end of the list, and 0 and -1 before its
    // start. With no row selected, a save that stored the row plus 1 would turn 6 into 0; the
    // stored size must stay instead.
    for (int size : {0, 6, -1}) {
        SCOPED_TRACE(size);
        Settings::instance()->searchPreferences().textSize = size;
        {
            SettingsWindow dialog(&mainWindow);
            EXPECT_EQ(child<QComboBox>(dialog, "comboBoxGeneralTextSize")->currentIndex(), -1);
            save(dialog);
        }
        EXPECT_EQ(Settings::instance()->searchPreferences().textSize, size);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(soapCalls("computeStyle").isEmpty());
}

TEST_F(SettingsWindowTest, AContentListFailureWhileOpenIsToldAndClosesTheDialog)
{
    ASSERT_TRUE(logIn());
    struct Row {
        bool serverDown;
        int message;
    };
    // The stopped server has to come last, as it is not started again within the loop. Before that
    // the server answers with a failure code, which gives a different message from no answer at
    // all.
    for (const Row& row : {Row{false, MessageWindow::ErrorPlatform}, Row{true, MessageWindow::ErrorConnexion}}) {
        SCOPED_TRACE(row.serverDown);
        if (row.serverDown)
            server.stop();
        else
            webService->setOutputCode(QStringLiteral("getContents"), -1);
        // Reset in both rounds, then ticked in the dialog without saving, so a value of true
        // afterwards would mean that closing applied the choices.
        Settings::instance()->setAutoRun(false);
        dialogtest::MessageCloser closer;
        SettingsWindow dialog(&mainWindow);
        child<QCheckBox>(dialog, "checkBoxGeneralAutoRun")->setChecked(true);
        const bool closed = dialogtest::execWith(dialog, [] {
            ServerInterface::instance()->getContents(Language::Spanish, false);
        }, 10000);
        EXPECT_TRUE(closed);
        EXPECT_EQ(closer.types, QList<int>{row.message});
        // The user's choices were not applied.
        EXPECT_FALSE(Settings::instance()->autoRun());
        EXPECT_TRUE(mainWindow.calls.isEmpty());
    }
}

// A contents answer that arrives while the dialog is open is kept only by a
// corporate installation, merged into its stored list.
TEST_F(SettingsWindowTest, AContentListAnswerIsMergedIntoTheStoredListOnlyWhenCorporate)
{
    ASSERT_TRUE(logIn());
    auto content = [](const char* id, bool active) {
        ServerInterface::Content c;
        c.serviceId = QString::fromLatin1(id);
        c.productName = QStringLiteral("Guardado ") + c.serviceId;
        c.active = active;
        return c;
    };
    struct Row {
        bool corporate;
        QStringList ids;       // the stored list afterwards
        bool firstActive;
        bool requested;
    };
    // The answer holds 101 and 102.
    for (const Row& row : {Row{false, {"101", "999"}, false, false}, Row{true, {"101", "102"}, false, true}}) {
        SCOPED_TRACE(row.corporate);
        // The plain round runs first, because nothing in the loop turns the corporate state off
        // again.
        if (row.corporate)
            becomeCorporate();
        Settings* settings = Settings::instance();
        settings->setLanguage(Language::Spanish);
        settings->setLanguageContents(Language::English);
        // Content 101 is in both lists, 999 just in the stored one and 102 just in the answer. A
        // plain installation keeps 101 and 999; a corporate one drops 999, adds 102 and keeps 101
        // inactive as it was stored.
        settings->setContents({content("101", false), content("999", true)});
        setHasRequestedSettingsCorporate(false);
        SettingsWindow dialog(&mainWindow);
        QSignalSpy answered(ServerInterface::instance(), &ServerInterface::getContentsReceived);
        ServerInterface::instance()->getContents(Language::Spanish, false);
        ASSERT_TRUE(answered.wait(30000));
        QStringList ids;
        for (const ServerInterface::Content& c : settings->contents())
            ids << c.serviceId;
        EXPECT_EQ(ids, row.ids);
        // A known content keeps its own active flag.
        EXPECT_EQ(settings->contents().at(0).active, row.firstActive);
        EXPECT_EQ(hasRequestedSettingsCorporate(), row.requested);
        EXPECT_EQ(settings->languageContents(), row.corporate ? Language::Spanish : Language::English);
    }
}

// The combo box that has the keyboard looks different from the others.
TEST_F(SettingsWindowTest, TheComboBoxWithTheKeyboardShowsIt)
{
    SettingsWindow dialog(&mainWindow);
    dialog.show();
    dialog.activateWindow();
    // A widget gets the keyboard focus only in the active window, so without this wait the focus
    // checks below could fail on timing.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &dialog; }));
    for (const char* name : { "comboBoxGeneralTextSize", "comboBoxGeneralSearchCombo", "comboBoxLanguageSettings" }) {
        SCOPED_TRACE(name);
        QComboBox* combo = child<QComboBox>(dialog, name);
        if (!combo->isVisible())
            continue;
        // The picture without focus is taken from the same widget just before the one with it, so
        // the focus is what sets the two apart.
        combo->clearFocus();
        ASSERT_TRUE(waitUntil([&] { return !combo->hasFocus(); }));
        const QImage without = combo->grab().toImage();
        combo->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return combo->hasFocus(); }));
        const QImage with = combo->grab().toImage();
        const int changed = dialogtest::clearlyChangedPixels(without, with);
        // Width plus height is about half of a one-pixel frame: for a box of 200 by 30 that is 230
        // pixels, against 456 for the full frame. A few stray pixels are therefore not enough to
        // pass.
        EXPECT_GE(changed, without.width() + without.height());
    }
}

#include "SettingsWindowTest.moc"
