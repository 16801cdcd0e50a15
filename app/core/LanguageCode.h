#pragma once

#include "core/Language.h"

class QString;

// "es", "en", "ca", "ru" or "it" for 1 to 5; "df" for any other value.
QString languageCode(Language::LangEnum language);

// The language of a code, compared without regard to case; Default (0) for
// a code that is none of "es", "en", "ca", "ru" and "it".
Language::LangEnum languageFromCode(const QString& code);
