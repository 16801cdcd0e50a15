/*
 * Checks the pure parts of the language choice, with no settings, registry or translator involved:
 * turning a language into its code and back, choosing among the stored, installer and system
 * languages, and naming the catalog file. Default stands for "no language" throughout, and it is
 * what makes the choice move on to the next source.
 */
#include <gtest/gtest.h>

#include <QString>

#include "core/Language.h"

namespace {

TEST(LanguageCodeTest, CodesOfTheLanguages)
{
    // The languages are plain ints so that 6 and -1, just outside the table on either side, can be
    // tried too; both give "df" like Default.
    const struct { int language; const char* code; } rows[] = {
        { 0, "df" }, { 1, "es" }, { 2, "en" }, { 3, "ca" }, { 4, "ru" }, { 5, "it" }, { 6, "df" }, { -1, "df" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(languageCode(static_cast<Language::LangEnum>(row.language)), QString(row.code)) << row.language;
}

TEST(LanguageCodeTest, CodesReadBackIgnoringCase)
{
    // The whole code must match and blanks are not trimmed, so " en" and "eng" give Default.
    // Unknown codes and "df" therefore look alike to the caller.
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

namespace {

TEST(LanguageChoiceTest, StoredThenInstallerThenSystem)
{
    const struct {
        Language::LangEnum stored;
        const char* installer;
        QLocale::Language system;
        Language::LangEnum chosen;
    } rows[] = {
        { Language::Catalan, "en", QLocale::English, Language::Catalan },   // the setting wins
        { Language::Default, "", QLocale::English, Language::English },
        { Language::Default, "CA", QLocale::Spanish, Language::Catalan },  // any case
        { Language::Default, "ru", QLocale::English, Language::Russian },
        { Language::Default, "fr", QLocale::Italian, Language::Italian },  // unknown code: the system decides
        { Language::Default, "df", QLocale::Catalan, Language::Catalan },  // "df" is no language
        { Language::Default, "", QLocale::Russian, Language::Russian },
        { Language::Default, "", QLocale::German, Language::Spanish },     // any other language: Spanish
        { Language::Default, "", QLocale::Spanish, Language::Spanish },
        { Language::Default, " en", QLocale::French, Language::Spanish },
    };
    for (const auto& row : rows) {
        // In the last row nothing is stored, " en" is not a known code because of its blank, and
        // French is not among the interface languages, so Spanish is left.
        EXPECT_EQ(Language::chooseLanguage(row.stored, row.installer, row.system), row.chosen)
            << row.stored << " " << row.installer << " " << row.system;
    }
}

TEST(LanguageChoiceTest, CatalogNames)
{
    // The name is built from the language's code, and the leading colon makes it a path into Qt's
    // compiled-in resources.
    EXPECT_EQ(Language::catalogPath(Language::English), QString(":textfiles/zelto_en.qm"));
    EXPECT_EQ(Language::catalogPath(Language::Default), QString(":textfiles/zelto_df.qm"));
}

} // namespace
