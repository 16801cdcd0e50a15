/*
 * Chooses the interface language and keeps two translators, the program's and Qt's, loaded to
 * match it. init() or initWithoutStoring() has to run first, because they create the translators
 * that setLanguage() insists on. Both starts and later changes end in loadTranslation(), which
 * swaps the catalogs; only setLanguage() also writes the settings. A null m_translator is the mark
 * of the uninitialised state throughout.
 */
#include "core/Language.h"

#include "core/Settings.h"
#include "desktop/ProductRegistry.h"
#include "log/AppLog.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <stdexcept>

namespace {

// The one table of language codes, indexed by Language::LangEnum.
const char* const kCodes[] = { "df", "es", "en", "ca", "ru", "it" };

} // namespace

QString languageCode(Language::LangEnum language)
{
    const int index = static_cast<int>(language);
    // Starts at Spanish, so Default takes this branch too; a stored 9 also gives "df" instead of
    // reading past the table.
    if (index < Language::Spanish || index > Language::Italian)
        return QString::fromLatin1(kCodes[0]);
    return QString::fromLatin1(kCodes[index]);
}

int languageCodeIndex(const QString& code, Qt::CaseSensitivity cs)
{
    for (int index = Language::Default; index <= Language::Italian; ++index) {
        if (code.compare(QLatin1String(kCodes[index]), cs) == 0)
            return index;
    }
    return -1;
}

Language::LangEnum languageFromCode(const QString& code)
{
    const int index = languageCodeIndex(code);
    // Row 0 ("df") and -1 (unknown) both become Default, so callers test a single value for "no
    // language".
    return index > 0 ? static_cast<Language::LangEnum>(index) : Language::Default;
}

QLocale::Language systemLanguage()
{
    return QLocale::system().language();
}

// The catalogs sit in a static archive for the tests: named here so that
// the linker keeps them.
static void initTranslationResources()
{
    // Q_INIT_RESOURCE does not work inside a namespace, so this function stays outside the unnamed
    // one.
    Q_INIT_RESOURCE(translations);
}

Language* Language::instance()
{
    // The lambda runs once, registering the catalogs before the object exists. The object is never
    // deleted; removeTranslator() is what frees the translators.
    static Language* language = [] {
        initTranslationResources();
        return new Language;
    }();
    return language;
}

Language::LangEnum Language::chooseLanguage(LangEnum stored, const QString& installerCode,
                                            QLocale::Language system)
{
    if (stored != Default)
        return stored;
    const LangEnum installer = languageFromCode(installerCode);
    if (installer != Default)
        return installer;
    // Reached when neither the setting nor the installer names a language. Default with "IT" on a
    // Russian system has already returned Italian; Default with an empty code gives Russian there,
    // and Spanish on a German system.
    switch (system) {
    case QLocale::Catalan:
        return Catalan;
    case QLocale::English:
        return English;
    case QLocale::Italian:
        return Italian;
    case QLocale::Russian:
        return Russian;
    default:
        return Spanish;
    }
}

QString Language::catalogPath(LangEnum language)
{
    return QStringLiteral(":textfiles/zelto_%1.qm").arg(languageCode(language));
}

QString Language::qtCatalogPath(LangEnum language)
{
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath)
           + QStringLiteral("/qtbase_%1.qm").arg(languageCode(language));
}

void Language::installTranslators()
{
    // Makes repeated starts harmless: the existing pair stays installed.
    if (m_translator)
        return;
    m_translator = new QTranslator;
    m_qtTranslator = new QTranslator;
    // Qt searches the translator installed last first, so the program's catalog wins over Qt's for
    // a text found in both. loadTranslation() keeps the same order.
    QCoreApplication::installTranslator(m_qtTranslator);
    QCoreApplication::installTranslator(m_translator);
}

void Language::init()
{
    installTranslators();
    // The choice below always stores its result.
    m_language = Default;
    const LangEnum stored = Settings::instance()->language();
    if (stored != Default) {
        // Loaded directly, not through setLanguage(), as the settings already hold this value and
        // need no saving.
        loadTranslation(stored);
        return;
    }
    QString code;
    if (!readLanguageFromRegistry(code))
        code.clear();
    // With Default passed in, the result is one of the five languages and so differs from the
    // m_language reset above; setLanguage() therefore does not return early, and the next start
    // finds a stored choice.
    setLanguage(chooseLanguage(Default, code, systemLanguage()));
}

void Language::initWithoutStoring(LangEnum stored)
{
    installTranslators();
    QString code;
    // The installer's code is read only when nothing is stored; a failed read counts as an empty
    // code, which chooseLanguage() passes over.
    if (stored == Default && !readLanguageFromRegistry(code))
        code.clear();
    loadTranslation(chooseLanguage(stored, code, systemLanguage()));
}

void Language::setLanguage(LangEnum language)
{
    if (!m_translator)
        throw std::runtime_error("Language class not initialized.");
    // Choosing the current language again neither saves the settings nor reloads the catalogs.
    if (language == m_language)
        return;
    m_language = language;
    Settings::instance()->setLanguage(language);
    Settings::instance()->save();
    loadTranslation(language);
}

void Language::loadTranslation(LangEnum language)
{
    // Set even without translators, so language() reports the new value although no catalog is
    // loaded.
    m_language = language;
    if (!m_translator)
        return;
    const QString catalog = catalogPath(language);
    // Taken out and put back around the load: installing it announces the
    // change to every window.
    QCoreApplication::removeTranslator(m_translator);
    QCoreApplication::removeTranslator(m_qtTranslator);
    // A failed load leaves the translator empty: the Spanish source texts.
    if (!m_translator->load(catalog) && language != Spanish)
        AppLog::instance()->system()->warn("Couldn't load the language file: %1", catalog);
    // Qt's own dialogs and buttons (file chooser, standard buttons): English
    // is their source language.
    const QString qtCatalog = qtCatalogPath(language);
    if (!m_qtTranslator->load(qtCatalog) && language != English)
        AppLog::instance()->system()->warn("Couldn't load Qt's language file: %1", qtCatalog);
    QCoreApplication::installTranslator(m_qtTranslator);
    QCoreApplication::installTranslator(m_translator);
}

void Language::removeTranslator()
{
    if (!m_translator)
        return;
    QCoreApplication::removeTranslator(m_translator);
    QCoreApplication::removeTranslator(m_qtTranslator);
    delete m_translator;
    delete m_qtTranslator;
    // Later calls test this pointer: setLanguage() throws until init() or initWithoutStoring()
    // creates a new pair. m_language keeps its last value.
    m_translator = nullptr;
    m_qtTranslator = nullptr;
}
