/*
 * Derives other spellings of a UTF-8 text by decoding it, changing single code points and encoding
 * it again. One routine does the decoding and takes the change as a function, so each public
 * method differs only in the mapping it supplies. The mappings are fixed code point ranges and do
 * not depend on the locale. Code points outside those ranges come back as they were.
 */
#include "HeadwordForms.h"

#include <cstdint>
#include <functional>
#include <iterator>

#include <utf8.h>

namespace {

// Calls `map` with each code point; invalid sequences are copied byte by
// byte. `map` returns the code point to write.
std::string mapCodePoints(const std::string& text, const std::function<uint32_t(uint32_t)>& map)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the sequence length; 0 marks a byte that cannot
        // start a sequence, such as a stray continuation byte.
        size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        uint32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        // This length check keeps the loop below from reading past the end when the text stops
        // inside a sequence.
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which
            // is é.
            cp = (cp << 6) | (next & 0x3F);
        }
        static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80, and is copied as
        // bytes. Validity is tested first, so the entry for length 0 is never compared.
        if (!valid || cp < minimum[length]) {
            out.push_back(text[i]);
            // Only one byte is skipped, so a valid character right after a broken lead byte is
            // still decoded.
            ++i;
            continue;
        }
        utf8::unchecked::append(map(cp), std::back_inserter(out));
        i += length;
    }
    return out;
}

uint32_t lowerCodePoint(uint32_t cp)
{
    if (cp >= 'A' && cp <= 'Z') {
        return cp + 0x20;
    }
    // 0xD7 is the multiplication sign, which sits among the capitals but has no small form.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) {
        return cp + 0x20;
    }
    // Latin Extended-A pairs capital and small letter side by side.
    if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) {
        // In these ranges the capital is the even one: 0x100 becomes 0x101.
        return cp % 2 == 0 ? cp + 1 : cp;
    }
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) {
        // Here the parity is reversed, with odd capitals: 0x139 becomes 0x13A.
        return cp % 2 == 1 ? cp + 1 : cp;
    }
    if (cp == 0x178) {
        return 0xFF;
    }
    return cp;
}

uint32_t upperCodePoint(uint32_t cp)
{
    if (cp >= 'a' && cp <= 'z') {
        return cp - 0x20;
    }
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) {
        return cp - 0x20;
    }
    // The capital of ÿ lies outside Latin-1, so the fixed distance of 0x20 does not hold for it.
    if (cp == 0xFF) {
        return 0x178;
    }
    if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) {
        return cp % 2 == 1 ? cp - 1 : cp;
    }
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) {
        return cp % 2 == 0 ? cp - 1 : cp;
    }
    return cp;
}

uint32_t baseLetter(uint32_t cp)
{
    if (cp >= 0xE0 && cp <= 0xE5) {
        return 'a';
    }
    if (cp == 0xE7) {
        return 'c';
    }
    if (cp >= 0xE8 && cp <= 0xEB) {
        return 'e';
    }
    if (cp >= 0xEC && cp <= 0xEF) {
        return 'i';
    }
    if ((cp >= 0xF2 && cp <= 0xF6) || cp == 0xF8) {
        return 'o';
    }
    if (cp >= 0xF9 && cp <= 0xFC) {
        return 'u';
    }
    if (cp == 0xFD || cp == 0xFF) {
        return 'y';
    }
    return cp;
}

}  // namespace

std::string HeadwordForms::lower(const std::string& text)
{
    return mapCodePoints(text, lowerCodePoint);
}

std::string HeadwordForms::fold(const std::string& text)
{
    // baseLetter() knows small letters only, so lowering must come first: É becomes é, then e.
    // Accented letters beyond Latin-1, such as ā, keep their accent.
    return mapCodePoints(text, [](uint32_t cp) { return baseLetter(lowerCodePoint(cp)); });
}

std::string HeadwordForms::plainHyphens(const std::string& text)
{
    return mapCodePoints(text, [](uint32_t cp) { return cp == 0x2010 || cp == 0x2011 ? uint32_t('-') : cp; });
}

std::string HeadwordForms::capitalFirst(const std::string& text)
{
    bool first = true;
    return mapCodePoints(text, [&first](uint32_t cp) {
        const uint32_t mapped = first ? upperCodePoint(cp) : cp;
        // The first decoded code point uses up the flag even if it is no letter, so "(abc" stays
        // unchanged.
        first = false;
        return mapped;
    });
}
