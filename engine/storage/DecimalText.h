#pragma once

#include <locale.h>

#include <cstddef>
#include <string>

// Decimal numbers in the C locale's notation, whatever locale the process
// runs under: model values and detector scores are stored and exchanged as
// text.
namespace DecimalText {

// The C locale, made once for the life of the process; null when it cannot
// be made.
locale_t cLocale();

// The leading number of text as atof reads it in the C locale (leading
// white space skipped, the rest ignored); 0 when there is none.
double parse(const std::string& text);
// The same for `size` bytes at `text` (read up to a NUL byte among them).
double parse(const char* text, std::size_t size);

// Six significant digits, as a standard stream writes a double by default.
std::string formatScore(double value);

}  // namespace DecimalText
