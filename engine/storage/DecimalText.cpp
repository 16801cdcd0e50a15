#include "DecimalText.h"

#include <charconv>
#include <cstdlib>

namespace DecimalText {

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

double parse(const std::string& text)
{
    const locale_t locale = cLocale();
    if (locale == static_cast<locale_t>(nullptr))
        return std::atof(text.c_str());
    return strtod_l(text.c_str(), nullptr, locale);
}

double parse(const char* text, std::size_t size)
{
    // The common plain number through from_chars, which rounds as strtod
    // does but needs no copy and no locale; anything else (blanks, a plus
    // sign, hexadecimal, out of range, trailing text) as parse() reads it.
    const char* const end = text + size;
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(text, end, value, std::chars_format::general);
    if (read.ec == std::errc() && (read.ptr == end || *read.ptr == '\0') && read.ptr != text)
        return value;
    return parse(std::string(text, size));
}

std::string formatScore(double value)
{
    // to_chars with a precision writes what printf's %.6g writes in the C
    // locale, which is also a standard stream's default.
    char buffer[64];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

}  // namespace DecimalText
