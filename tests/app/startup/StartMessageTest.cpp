// What a start that gives up on a silent instance says, in the language
// that the running instance's settings keep, read without touching them.
#include "core/Language.h"
#include "core/Settings.h"
#include "startup/StartMessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>
#include "FileContents.h"

namespace {

// Spanish is the one row that loads no catalog, so its expected text is the one in the source
// code; the other rows check what their catalogs make of it.
TEST(StartMessage, TheSilentInstanceTextInEveryLanguage)
{
    Language::instance();  // makes the catalogs reachable
    const struct {
        Language::LangEnum language;
        const char* text;
    } rows[] = {
        { Language::Spanish,
          "Zelto ya se está ejecutando, pero no responde. Espera a que responda o ciérralo, y vuelve a abrir Zelto." },
        { Language::English,
          "Zelto is already running but does not respond. Wait for it to respond or close it, then open Zelto again." },
        { Language::Catalan,
          "Zelto ja s'està executant, però no respon. Espera que respongui o tanca'l, i torna a obrir Zelto." },
        { Language::Russian,
          "Zelto уже запущен, но не отвечает. Дождитесь ответа или закройте его, затем снова откройте Zelto." },
        { Language::Italian,
          "Zelto è già in esecuzione, ma non risponde. Attendi che risponda o chiudilo, poi riapri Zelto." },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        // A fresh translator for each row, so nothing loaded for one language can answer for the
        // next.
        QTranslator catalog;
        if (row.language != Language::Spanish) {
            // A catalog that fails to load ends the whole test here, because the text would then
            // stay untranslated and the comparison below would blame the wrong thing.
            ASSERT_TRUE(catalog.load(Language::catalogPath(row.language)));
            QCoreApplication::installTranslator(&catalog);
        }
        EXPECT_EQ(StartMessage::instanceSilentText(), QString::fromUtf8(row.text));
        // Must come before the next row, or two catalogs would be installed at once. For Spanish
        // nothing was installed and the call does nothing.
        QCoreApplication::removeTranslator(&catalog);
    }
}

// The language is read from the settings file as it stands; nothing there
// is made, changed or set aside.
TEST(StartMessage, TheStoredLanguageIsReadWithoutTouchingTheSettings)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath("settings.xml");
    // With no file yet the answer is the default, and the folder must still be empty afterwards:
    // asking may not create the file.
    EXPECT_EQ(Settings::storedLanguage(folder.path()), Language::Default);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    for (Language::LangEnum language : { Language::English, Language::Russian, Language::Spanish }) {
        SCOPED_TRACE(language);
        Settings settings;
        settings.setDataDir(folder.path());
        settings.setLanguage(language);
        ASSERT_TRUE(settings.save());
        // The bytes are taken after the save and before the read, so a rewrite with different
        // content shows up below.
        const QByteArray saved = readAll(file);
        EXPECT_EQ(Settings::storedLanguage(folder.path()), language);
        EXPECT_EQ(readAll(file), saved);
    }

    // Replaces the file left by the last round with text that cannot be parsed. It is closed
    // before the read so that the buffered bytes are on disk.
    QFile garbage(file);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    garbage.write("not a settings file");
    garbage.close();
    EXPECT_EQ(Settings::storedLanguage(folder.path()), Language::Default);
    EXPECT_EQ(readAll(file), QByteArray("not a settings file"));
    // Hidden entries are listed too, so a backup under a dotted name would also be caught.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({ "settings.xml" }));
}

} // namespace
