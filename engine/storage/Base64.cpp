/*
 * Converts between bytes and Base64 text, three bytes to four characters of 6 bits each. The
 * encoder packs each triple into a 24-bit number and pads a remainder of one or two bytes. The
 * decoder collects four sextets in a group and writes three bytes whenever the group is full,
 * until the text or the first "=" ends it.
 */
#include "Base64.h"

#include <cstdint>

namespace
{
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet: 0 to 63 for its characters, -1 for others, which the decoder turns
// into a result of 0.
int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

std::string base64Encode(std::size_t count, const void* bytes)
{
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    std::string out;
    if (in == nullptr || count == 0)
        return out;
    // Rounded up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((count + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        // The bytes 77, 97, 110 ("Man") give the sextets 19, 22, 5, 46, that is "TWFu".
        const std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (count - i == 1) {
        // One byte fills two characters, the second ending in four zero bits: 77 gives "TQ==".
        const std::uint32_t v = in[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (count - i == 2) {
        const std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::size_t base64Decode(unsigned char* buffer, const std::string& text)
{
    if (buffer == nullptr)
        return 0;
    std::size_t written = 0;
    int group[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        // No character is skipped, so the index alone gives the place in the group.
        const std::size_t pos = i % 4;
        if (text[i] == '=') {
            // The first "=" flushes what its group holds so far.
            switch (pos) {
            case 0:
                buffer[written++] = 0;
                break;
            case 1:
                buffer[written++] = static_cast<unsigned char>(group[0] << 2);
                break;
            case 2:
                // For "TQ==" the group holds 19 and 16, and 76 | 1 restores the byte 77.
                buffer[written++] = static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4));
                break;
            default:
                buffer[written++] = static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4));
                buffer[written++] = static_cast<unsigned char>((group[1] << 4) | (group[2] >> 2));
                break;
            }
            return written;
        }
        const int v = sextet(text[i]);
        if (v < 0)
            return 0;
        group[pos] = v;
        if (pos == 3) {
            buffer[written++] = static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4));
            buffer[written++] = static_cast<unsigned char>((group[1] << 4) | (group[2] >> 2));
            buffer[written++] = static_cast<unsigned char>((group[2] << 6) | group[3]);
        }
    }
    return written;
}
