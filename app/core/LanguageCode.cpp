/*
 * Translates between the language enum and the short code kept as text. kCodes is indexed by the
 * enum's value, so its order must follow Language::LangEnum.
 */
#include "core/LanguageCode.h"

#include <QString>

namespace {

const char* const kCodes[] = { "df", "es", "en", "ca", "ru", "it" };

} // namespace

QString languageCode(Language::LangEnum language)
{
    const int index = static_cast<int>(language);
    if (index < Language::Spanish || index > Language::Italian)
        return QString::fromLatin1(kCodes[0]);
    return QString::fromLatin1(kCodes[index]);
}

Language::LangEnum languageFromCode(const QString& code)
{
    // The search starts at Spanish, so "df" matches no entry and gives Default, as unknown text
    // does.
    for (int index = Language::Spanish; index <= Language::Italian; ++index) {
        if (code.compare(QLatin1String(kCodes[index]), Qt::CaseInsensitive) == 0)
            return static_cast<Language::LangEnum>(index);
    }
    return Language::Default;
}
