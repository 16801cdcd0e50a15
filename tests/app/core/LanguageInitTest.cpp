/*
 * Checks how the interface language is picked at start-up, stored, and switched while the program
 * runs. A case puts a code in the registry or in settings.xml, runs Settings::load() and then
 * Language::init(), and looks at the chosen language, at translated texts and at the saved file.
 * load() has to come first, since init() prefers a stored language over the installer's code.
 * Settings, Language and the installed translators belong to the whole process, so the fixture
 * points the settings at its own data folder and takes the translator out after each case.
 */
#include "core/Language.h"
#include "core/Settings.h"
#include "desktop/ProductRegistry.h"
#include "platform/Registry.h"
#include "SettingsTestSupport.h"

#include <QCoreApplication>

#include <stdexcept>

namespace {

// The lookup goes through the translators installed in the application; with no entry for the
// text, Qt returns the source text itself, which several cases below rely on.
QString tr(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

class LanguageInit : public SettingsEnvironment
{
protected:
    void SetUp() override
    {
        SettingsEnvironment::SetUp();
        Settings::instance()->setDataDir(m_dataDir);
    }
    void TearDown() override { Language::instance()->removeTranslator(); }

    static void setInstallerLanguage(const QString& code)
    {
        // A failed ASSERT leaves just this helper, not the calling test, and it compiles only
        // because the helper returns void.
        ASSERT_TRUE(Registry::writeString(Registry::LocalMachine, kProductRegistryKey, "ZD_LANG", code));
    }
};

TEST_F(LanguageInit, InstallerCodeChoosesAndIsStored)
{
    setInstallerLanguage("CA");
    Settings::instance()->load();
    Language::instance()->init();
    EXPECT_EQ(Language::instance()->language(), Language::Catalan);
    EXPECT_EQ(tr("QObject", "Cerrar"), QString("Tanca"));
    // The code was given as "CA" but is saved in lower case.
    EXPECT_TRUE(openedSettingsFile().contains("<Language Value=\"ca\"/>"));
    EXPECT_TRUE(newLog().contains("ZD_LANG read successfully from registry"));
}

TEST_F(LanguageInit, StoredLanguageIsLoadedWithoutWritingTheSettings)
{
    // Installer and settings disagree on purpose, so the result shows which of them won.
    setInstallerLanguage("en");
    writeSettingsXml("<?xml version=\"1.0\"?><ZeltoSettings Version=\"1.9\"><Language Value=\"it\"/></ZeltoSettings>");
    Settings::instance()->load();
    // Taken after load(), so that the comparison covers init() alone.
    const QByteArray before = readFile(settingsPath());
    Language::instance()->init();
    EXPECT_EQ(Language::instance()->language(), Language::Italian);
    EXPECT_EQ(tr("GlobalText", "Aceptar"), QString("OK"));
    EXPECT_EQ(tr("QObject", "Reiniciar"), QString("Riavvia"));
    EXPECT_EQ(readFile(settingsPath()), before);
}

TEST_F(LanguageInit, WrongRegistryValuesAreRefusedAndTheSystemDecides)
{
    // A number where a text belongs, and a text too long for the value.
    ASSERT_TRUE(Registry::writeNumber(Registry::LocalMachine, kProductRegistryKey, "ZD_LANG", 2));
    QString code;
    EXPECT_FALSE(readLanguageFromRegistry(code));
    setInstallerLanguage(QString(600, 'e'));
    EXPECT_FALSE(readLanguageFromRegistry(code));
    // Counted before load() and init() run, so the two lines come from the two direct reads above.
    EXPECT_EQ(newLog().count("Unable to read ZD_LANG from registry"), 2);

    Settings::instance()->load();
    Language::instance()->init();
    // The expected value is worked out from this machine's own language with nothing stored and no
    // installer code, so the case holds under any locale.
    EXPECT_EQ(Language::instance()->language(), Language::chooseLanguage(Language::Default, "", systemLanguage()));
}

// Qt's own dialogs (the file chooser, the standard buttons) speak the
// interface language, and switch with it.
TEST_F(LanguageInit, QtsOwnTextsFollowTheLanguage)
{
    Settings::instance()->load();
    Language* language = Language::instance();
    language->init();
    const struct {
        Language::LangEnum language;
        const char* cancel;
        const char* lookIn;
        const char* close;  // a text of our own catalog
    } rows[] = {
        { Language::Catalan, "Cancel\u00b7la", "Cerca a:", "Tanca" },
        { Language::Spanish, "Cancelar", "Ver en:", "Cerrar" },
        { Language::Russian, "\u041e\u0442\u043c\u0435\u043d\u0430",
          "\u041f\u0435\u0440\u0435\u0439\u0442\u0438 \u043a:", "\u0417\u0430\u043a\u0440\u044b\u0442\u044c" },
        { Language::Italian, "Annulla", "Cerca in:", "Chiudi" },
        { Language::English, "Cancel", "Look in:", "Close" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(languageCode(row.language).toStdString());
        language->setLanguage(row.language);
        EXPECT_EQ(tr("QPlatformTheme", "Cancel"), QString::fromUtf8(row.cancel));
        EXPECT_EQ(tr("QFileDialog", "Look in:"), QString::fromUtf8(row.lookIn));
        EXPECT_EQ(tr("QObject", "Cerrar"), QString::fromUtf8(row.close));
    }
    EXPECT_FALSE(newLog().contains("Couldn't load Qt's language file"));
    // Italian comes first because "Annulla" differs from the source text; after the English row,
    // "Cancel" would look the same with or without a translator.
    language->setLanguage(Language::Italian);
    language->removeTranslator();
    EXPECT_EQ(tr("QPlatformTheme", "Cancel"), QString("Cancel"));
}

TEST_F(LanguageInit, ChangingLanguages)
{
    Settings::instance()->load();
    Language* language = Language::instance();
    language->init();
    language->setLanguage(Language::English);
    EXPECT_EQ(tr("QObject", "Error inesperado. Por favor, reinicia Zelto Desktop."),
              QString("Unexpected error. Please, restart Zelto Desktop."));
    EXPECT_TRUE(openedSettingsFile().contains("<Language Value=\"en\"/>"));

    // Spanish empties the catalog, and that is no failure.
    language->setLanguage(Language::Spanish);
    // The source texts are Spanish, so an empty catalog already gives the right words.
    EXPECT_EQ(tr("QObject", "Cerrar"), QString("Cerrar"));
    EXPECT_TRUE(openedSettingsFile().contains("<Language Value=\"es\"/>"));
    EXPECT_FALSE(newLog().contains("Couldn't load the language file"));

    // The current language again: nothing is saved.
    const QByteArray before = readFile(settingsPath());
    language->setLanguage(Language::Spanish);
    EXPECT_EQ(readFile(settingsPath()), before);

    // A number outside the table asks for a catalog that does not exist.
    language->loadTranslation(static_cast<Language::LangEnum>(9));
    // 9 has no code of its own and falls back to "df", which gives the file name in this message.
    EXPECT_TRUE(newLog().contains("Couldn't load the language file: :textfiles/zelto_df.qm"));
    EXPECT_EQ(tr("QObject", "Cerrar"), QString("Cerrar"));

    // Once the translator is removed, setLanguage() throws until init() runs again.
    language->removeTranslator();
    try {
        language->setLanguage(Language::Russian);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Language class not initialized.");
    }
}

} // namespace
