#pragma once

#include <string>

// Spelling variants of a headword under which a search may arrive: another
// letter case, letters without their accents, plain hyphens. UTF-8 in and
// out; bytes that are not valid UTF-8 pass through unchanged.
class HeadwordForms
{
public:
    // Capital letters of ASCII, Latin-1 and Latin Extended-A in small letters.
    static std::string lower(const std::string& text);

    // The first letter in capitals (ASCII, Latin-1 and Latin Extended-A); the
    // rest unchanged.
    static std::string capitalFirst(const std::string& text);

    // lower(), then vowels with diacritics (á à â ã ä å, é ..., ý ÿ) and ç as
    // their base letters. ñ stays: it is a letter of its own in Spanish.
    static std::string fold(const std::string& text);

    // The typographic hyphens U+2010 and U+2011 as the ASCII hyphen a user
    // types.
    static std::string plainHyphens(const std::string& text);
};
