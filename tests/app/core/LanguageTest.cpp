#include <gtest/gtest.h>

#include <QString>

#include "core/Language.h"

namespace {

TEST(LanguageCodeTest, CodesOfTheLanguages)
{
    const struct { int language; const char* code; } rows[] = {
        { 0, "df" }, { 1, "es" }, { 2, "en" }, { 3, "ca" }, { 4, "ru" }, { 5, "it" }, { 6, "df" }, { -1, "df" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(languageCode(static_cast<Language::LangEnum>(row.language)), QString(row.code)) << row.language;
}

TEST(LanguageCodeTest, CodesReadBackIgnoringCase)
{
    const struct { const char* code; Language::LangEnum language; } rows[] = {
        { "es", Language::Spanish }, { "EN", Language::English }, { "Ca", Language::Catalan },
        { "rU", Language::Russian }, { "it", Language::Italian }, { "df", Language::Default },
        { "fr", Language::Default }, { "", Language::Default }, { " en", Language::Default },
        { "eng", Language::Default },
    };
    for (const auto& row : rows)
        EXPECT_EQ(languageFromCode(row.code), row.language) << row.code;
}

} // namespace
