#pragma once

// The interface language. Its number is what memory and settings.xml hold;
// languageCode() (LanguageCode.h) gives the two-letter code.
class Language
{
public:
    enum LangEnum {
        Default = 0,   // no language chosen yet
        Spanish = 1,
        English = 2,
        Catalan = 3,
        Russian = 4,
        Italian = 5,
    };
};
