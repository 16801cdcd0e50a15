/*
 * Checks the table of interface messages that globalTextSource and globalText serve by row number.
 * The first two tests read the untranslated Spanish source: fixed rows keep their text, and the
 * gaps and numbers outside the table give null and an empty string. The other two look at
 * translation, first through globalText while a ScopedLanguage holds the interface language, then
 * straight in the catalog files. The list of empty rows is shared knowledge, so a change to the
 * table has to be matched there and in the message count.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include <limits>

#include "DialogTestSupport.h"
#include "dialogs/GlobalText.h"

using dialogtest::ScopedLanguage;

namespace {

// Gaps inside the table: with the 49 messages counted below they make 53 rows, numbered 0 to 52.
const int rowsWithoutMessage[] = { 11, 33, 49, 51 };

bool hasNoMessage(int row)
{
    for (int empty : rowsWithoutMessage) {
        if (empty == row)
            return true;
    }
    return false;
}

TEST(GlobalTextTable, RowsKeepTheirNumbers)
{
    const struct {
        int row;
        const char* source;
    } rows[] = {
        { 0, "Aceptar" },
        { 4, "Zelto" },
        { 7, "Te hemos enviado tu nueva contraseña al correo indicado." },
        { 12, "Descargando información" },
        { 21, "Se ha detectado una versión anterior de Zelto en el sistema. Desinstálala antes de volver a "
              "ejecutar Zelto." },
        { 32, "Escribe la palabra o expresión que quieras definir o traducir" },
        { 34, "Ha habido un error de conexión" },
        { 37, "Error de plataforma" },
        { 48, "Introduce al menos 6 caracteres" },
        { 50, "Contraseña incorrecta" },
        { 52, "Nueva contraseña enviada" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        ASSERT_NE(globalTextSource(row.row), nullptr);
        EXPECT_STREQ(globalTextSource(row.row), row.source);
    }
    int messages = 0;
    for (int row = 0; row < GlobalTextRows; ++row) {
        // Holds in both directions: a gap that gains a text fails just as a message that loses its
        // own.
        EXPECT_EQ(globalTextSource(row) == nullptr, hasNoMessage(row)) << row;
        messages += globalTextSource(row) ? 1 : 0;
    }
    EXPECT_EQ(messages, 49);
}

TEST(GlobalTextTable, RowsThatDoNotExistGiveNothing)
{
    // Takes in the number before the first row, the four gaps, 53 as the first number past the
    // end, and both ends of int.
    for (int row : { -1, 11, 33, 49, 51, 53, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() }) {
        SCOPED_TRACE(row);
        EXPECT_EQ(globalTextSource(row), nullptr);
        EXPECT_TRUE(globalText(row).isEmpty());
    }
}

TEST(GlobalTextTable, RowsFollowTheInterfaceLanguage)
{
    const struct {
        Language::LangEnum language;
        int row;
        const char* text;
    } cases[] = {
        { Language::Spanish, 44, "La contraseña introducida no coincide" },
        { Language::Spanish, 48, "Introduce al menos 6 caracteres" },
        { Language::English, 48, "Enter at least 6 characters" },
        { Language::English, 0, "OK" },
        { Language::English, 24, "English" },
        { Language::Catalan, 48, "Introdueix com a mínim 6 caràcters" },
        { Language::Catalan, 20, "Tanca Zelto" },
        { Language::Russian, 48, "Введите не менее 6 символов" },
        { Language::Russian, 52, "Новый пароль отправлен" },
        { Language::Italian, 48, "Inserisci almeno 6 caratteri" },
        { Language::Italian, 16, "Maiusc + Clic destro" },
        // On Linux the capture key is the Super key.
        { Language::Spanish, 14, "Tecla Super + Clic" },
        { Language::English, 14, "Super key + Click" },
        { Language::Catalan, 14, "Tecla Super + Clic" },
        { Language::Russian, 14, "Клавиша Super + щелчок" },
        { Language::Italian, 14, "Tasto Super + Clic" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 / %2").arg(c.language).arg(c.row).toStdString());
        // Lives for one pass of the loop, so each case starts again from the language set before
        // the test.
        ScopedLanguage language(c.language);
        EXPECT_EQ(globalText(c.row), QString::fromUtf8(c.text));
    }
    // Translated at the moment of showing: the same row after a change.
    {
        ScopedLanguage english(Language::English);
        EXPECT_EQ(globalText(3), QString("Some fields have not been filled in"));
    }
    EXPECT_EQ(globalText(3), QString("Faltan campos por rellenar"));
}

TEST(GlobalTextTable, EveryCatalogTranslatesEveryRow)
{
    for (Language::LangEnum language :
         { Language::English, Language::Catalan, Language::Russian, Language::Italian }) {
        QTranslator catalog;
        // A catalog that failed to load would give an empty text for each row, so the test stops
        // here instead of reporting them all.
        ASSERT_TRUE(catalog.load(Language::catalogPath(language))) << language;
        for (int row = 0; row < GlobalTextRows; ++row) {
            if (!globalTextSource(row))
                continue;
            // Asks the catalog itself: translate gives an empty string for a missing entry, with
            // no fall back to the Spanish source that would hide the gap.
            EXPECT_FALSE(catalog.translate("GlobalText", globalTextSource(row)).isEmpty())
                << "language " << language << " row " << row;
        }
    }
}

} // namespace
