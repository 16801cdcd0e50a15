#pragma once

#include <cstddef>
#include <string>

// Standard Base64 alphabet with "=" padding and no line breaks.
std::string base64Encode(std::size_t count, const void* bytes);

// Decodes text into buffer and returns the number of bytes written. Any
// character outside the alphabet other than "=" (line breaks and blanks
// included) makes the whole result 0; the first "=" ends decoding and
// flushes the partial group. buffer must hold base64DecodeBound(text.size())
// bytes.
std::size_t base64Decode(unsigned char* buffer, const std::string& text);

constexpr std::size_t base64DecodeBound(std::size_t textLength)
{
    return textLength / 4 * 3 + (textLength % 4) * 3 / 4 + 1;
}
