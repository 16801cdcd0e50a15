#pragma once

#include <QLocale>
#include <QString>

class QTranslator;

// The interface language: Spanish is the language of the source texts; the
// others come from the translation catalogs ":textfiles/zelto_<code>.qm".
// Qt's own texts come from Qt's catalogs "qtbase_<code>.qm". One
// process-wide object owns the two translators installed in the
// application. GUI thread only.
class Language
{
public:
    // Its number is what memory and settings.xml hold; the fixed type keeps
    // a stored number that names no language a value the code can test.
    enum LangEnum : int {
        Default = 0,   // no language chosen yet
        Spanish = 1,
        English = 2,
        Catalan = 3,
        Russian = 4,
        Italian = 5,
    };

    static Language* instance();

    // Installs the translator and chooses the language: the stored setting,
    // else the installer's language code, else the system locale.
    void init();
    // Installs the translator in the language a start would choose (`stored`,
    // else the installer's code, else the system locale) and stores nothing:
    // for a start that only tells the user something and ends, while another
    // process owns the settings.
    void initWithoutStoring(LangEnum stored);
    // Makes the language current, stores it in the settings and saves them.
    // Throws std::runtime_error when there is no translator.
    void setLanguage(LangEnum language);
    // Makes the language current and loads its catalog, settings untouched.
    void loadTranslation(LangEnum language);
    LangEnum language() const { return m_language; }
    bool isInitialised() const { return m_translator != nullptr; }
    void removeTranslator();

    // The start-up choice: a stored language other than Default wins; then
    // the installer's code ("es", "en", "ca", "ru", "it", any case; empty
    // when none was read); then the system locale's language.
    static LangEnum chooseLanguage(LangEnum stored, const QString& installerCode,
                                   QLocale::Language systemLanguage);
    // The catalog resource of a language.
    static QString catalogPath(LangEnum language);
    // Qt's catalog of a language, in Qt's translations folder.
    static QString qtCatalogPath(LangEnum language);

private:
    Language() = default;
    void installTranslators();

    LangEnum m_language = Default;
    QTranslator* m_translator = nullptr;
    QTranslator* m_qtTranslator = nullptr;
};

// The language of Qt's system locale.
QLocale::Language systemLanguage();

// The language codes: "df" for Default and every value outside 1 to 5,
// then "es", "en", "ca", "ru", "it".
QString languageCode(Language::LangEnum language);

// The table row of a code, "df" included (0 to 5); -1 for any other text.
int languageCodeIndex(const QString& code, Qt::CaseSensitivity cs = Qt::CaseInsensitive);

// The language of a code, compared without regard to case; Default (0) for
// a code that is none of "es", "en", "ca", "ru" and "it".
Language::LangEnum languageFromCode(const QString& code);
