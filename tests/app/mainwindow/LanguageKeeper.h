#pragma once

#include "core/Language.h"
#include "core/Settings.h"

// Puts the interface language back as a test found it when it goes: the
// catalogs installed or not, the language, and the stored choice that the
// next Language::init() reads.
class LanguageKeeper
{
public:
    LanguageKeeper()
        : loaded(Language::instance()->isInitialised()),
          language(Language::instance()->language()),
          stored(Settings::instance()->language())
    {
    }
    ~LanguageKeeper()
    {
        Language* current = Language::instance();
        if (!loaded)
            current->removeTranslator();
        current->loadTranslation(language);
        Settings::instance()->setLanguage(stored);
        Settings::instance()->save();
    }
    LanguageKeeper(const LanguageKeeper&) = delete;
    LanguageKeeper& operator=(const LanguageKeeper&) = delete;

private:
    const bool loaded;
    const Language::LangEnum language;
    const Language::LangEnum stored;
};
