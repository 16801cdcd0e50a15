/*
 * Checks the spelling variants made from a headword: lower case, accents folded away, a capital
 * first letter and plain hyphens. A table drives the first two together, and single calls cover
 * the rest.
 */
#include "HeadwordForms.h"

#include <gtest/gtest.h>

namespace {

TEST(HeadwordForms, CaseAccentAndHyphenVariants)
{
    struct Row
    {
        std::string text;
        std::string lower;
        std::string fold;
    };
    // Folding covers only some letters: œ, ł, ź and ß stay. The sign × lies among the Latin-1
    // capitals but has no lower case. The last row splits its literals because \xC3B would be read
    // as one hex escape.
    const Row rows[] = {
        {"Rusia", "rusia", "rusia"},
        {"ÁRBOL Ñandú", "árbol ñandú", "arbol ñandu"},
        {"Perú", "perú", "peru"},
        {"pingüino", "pingüino", "pinguino"},
        {"Français Œuvre", "français œuvre", "francais œuvre"},
        {"ŁÓDŹ", "łódź", "łodź"},
        {"Ÿ×Ø", "ÿ×ø", "y×o"},
        {"Straße", "straße", "straße"},
        {"X-rays 2", "x-rays 2", "x-rays 2"},
        // Bytes that are not UTF-8 pass through.
        {std::string("A\xC3") + "B\xFF", std::string("a\xC3") + "b\xFF", std::string("a\xC3") + "b\xFF"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.lower, HeadwordForms::lower(row.text)) << row.text;
        EXPECT_EQ(row.fold, HeadwordForms::fold(row.text)) << row.text;
    }
    EXPECT_EQ("Ähnlich", HeadwordForms::capitalFirst("ähnlich"));
    EXPECT_EQ("Ölpest öl", HeadwordForms::capitalFirst("ölpest öl"));
    EXPECT_EQ("Łódź", HeadwordForms::capitalFirst("łódź"));
    EXPECT_EQ("Ÿ", HeadwordForms::capitalFirst("ÿ"));
    // Only the first character is considered, and the opening mark has no capital.
    EXPECT_EQ("¿qué?", HeadwordForms::capitalFirst("¿qué?"));
    EXPECT_EQ("", HeadwordForms::capitalFirst(""));
    EXPECT_EQ("coche-cama non-stop", HeadwordForms::plainHyphens("coche\u2010cama non\u2011stop"));
    // An en dash is not a hyphen and is kept.
    EXPECT_EQ("a\u2013b", HeadwordForms::plainHyphens("a\u2013b"));
}

}  // namespace
