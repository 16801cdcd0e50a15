#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace re2 { class RE2; }
namespace pugi { class xml_node; }

// Free functions on the engine's 8-bit strings, which hold UTF-8 text.
// None of them throws for bad input and none keeps state beyond the
// accent table of the case mapping.
namespace StringUtils
{
// Largest output inflateRaw produces; a stream that inflates past it is
// refused, so a damaged or hostile record cannot exhaust memory.
constexpr std::size_t kInflateOutputCap = 64u * 1024u * 1024u;

bool contains(const std::string& text, const std::string& part);
// Index of the first occurrence, or std::string::npos when either is empty
// or part does not occur.
std::size_t findSubstring(const std::string& text, const std::string& part);

// Strips blank, \t, \n, \v, \f and \r from both ends (bytes only, whatever
// the C locale says, so UTF-8 sequences are never cut).
std::string trim(const std::string& text);
// The bytes the C library's isspace accepts in the "C" locale; a user locale
// must not change how a UTF-8 text is read.
bool isAsciiSpace(char c);

std::string replaceFirst(const std::string& text, const std::string& from, const std::string& to);
// Inserted text is never rescanned; an empty `from` leaves text unchanged.
std::string replaceAll(const std::string& text, const std::string& from, const std::string& to);

// Empty stretches between delimiters are dropped; with keepEmpty a leading
// delimiter, and a first delimiter that ends the text, give an empty piece.
// A text without any piece comes back whole.
std::vector<std::string> split(const std::string& text, const std::string& delimiter,
                               bool keepEmpty = false);
// Every element is followed by the separator, the last one included.
std::string join(const std::vector<std::string>& list, const std::string& separator);
std::vector<std::string> subVector(const std::vector<std::string>& list, std::size_t start,
                                   std::size_t count);

// Case mapping of ASCII letters plus the accented letters of the accent table.
std::string toLowerCase(const std::string& text);
// Whether toLowerCase(text) == text, without making the copy.
bool isLowerCase(const std::string& text);
std::string toUpperCase(const std::string& text);
std::string capitalizeFirst(const std::string& text);
bool isCapitalized(const std::string& word);
bool isNumeric(const std::string& text);
std::string nonAlnumToBlank(const std::string& text);
std::string normalizeQuotes(const std::string& text);

bool regexMatches(const std::string& text, const std::string& pattern);
std::string regexReplaceAllCompiled(const std::string& text, const std::string& rewrite,
                                    const re2::RE2& pattern);
std::string regexReplaceAll(const std::string& text, const std::string& rewrite,
                            const std::string& pattern);

// Raw deflate stream (no zlib header) to a new malloc'd buffer holding the
// bytes and a NUL after them; outSize gets their count. Null (outSize 0) on
// any error, a stream cut before its end, or output beyond kInflateOutputCap.
// The caller releases the buffer with free().
char* inflateRaw(const char* data, std::size_t size, const char* dictionary,
                 std::size_t dictionarySize, std::size_t& outSize);

// True when path names something that can be opened for reading as a file.
bool fileExists(const std::string& path);
// "" for an empty text or one that is not valid UTF-16.
std::string wideToUtf8(const std::u16string& text);
// Byte i of text combined with byte (i mod key length) of key; an empty key
// leaves text unchanged.
std::string xorWithKey(const std::string& text, const std::string& key);

// Appends <name>text</name> to node.
void appendTextChild(pugi::xml_node node, const std::string& name, const std::string& text);
}
