/*
 * Cuts a text into trigrams of UTF-8 characters, with line feeds standing in before the start of
 * each line. A shared read position moves forward through the text, one character at a time,
 * dropping a carriage return before a character. The full walk keeps a window of three views into
 * the text and copies bytes only when a trigram is stored.
 */
#include "TrigramReader.h"

#include <utf8.h>

#include <string_view>

namespace {

// A valid UTF-8 character has at most four bytes, so only invalid input reaches this limit.
const std::size_t kLongestCharacter = 5;

}  // namespace

TrigramReader::TrigramReader(const std::string& text_)
    : text(text_)
{
}

std::vector<std::string> TrigramReader::trigramsOf(const std::string& text)
{
    return TrigramReader(text).readAll();
}

// Returns false, leaving `character` untouched, at the end of the text. An invalid first byte
// takes up to four following bytes with it before the limit stops it.
bool TrigramReader::readUtf8Char(std::string& character)
{
    if (position < text.size() && text[position] == '\r')
        ++position;
    if (position >= text.size())
        return false;

    std::string read(1, text[position++]);
    // Bytes are added while they do not make one valid sequence; the end of
    // the text ends the character early.
    while (!utf8::is_valid(read.begin(), read.end()) && read.size() < kLongestCharacter
           && position < text.size())
        read.push_back(text[position++]);
    character = read;
    return true;
}

// "ab" gives "\n\na" and "\nab"; an empty text gives one trigram of two line feeds. The position
// is not reset, so a second call finds the text used up.
std::vector<std::string> TrigramReader::readAll()
{
    // The same walk as readUtf8Char() and startTrigram(), over views of the
    // text: a trigram is built once, from its three characters.
    static const std::string_view lineFeed("\n", 1);
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    auto read = [&](std::string_view& character) {
        if (position < size && bytes[position] == '\r')
            ++position;
        if (position >= size)
            return false;
        const std::size_t start = position++;
        while (!utf8::is_valid(bytes + start, bytes + position) && position - start < kLongestCharacter
               && position < size)
            ++position;
        character = std::string_view(bytes + start, position - start);
        return true;
    };
    auto blankOrTab = [](std::string_view character) { return character == " " || character == "\t"; };
    auto join = [](std::string_view a, std::string_view b, std::string_view c) {
        std::string joined;
        joined.reserve(a.size() + b.size() + c.size());
        joined.append(a).append(b).append(c);
        return joined;
    };

    std::vector<std::string> trigrams;
    trigrams.reserve(size + 2);
    std::string_view previousButOneView;
    std::string_view previousView;
    std::string_view currentView;
    auto start = [&] {
        previousButOneView = lineFeed;
        previousView = lineFeed;
        std::string_view character;
        // Blanks and empty lines before a line are skipped. If the text ends here, the last
        // character skipped, if any, stays as the current one.
        while (read(character) && (blankOrTab(character) || character == lineFeed)) {
        }
        currentView = character;
    };
    start();
    std::string_view next;
    bool more = read(next);
    while (more) {
        trigrams.push_back(join(previousButOneView, previousView, currentView));
        if (blankOrTab(currentView)) {
            // A run of blanks between words counts as its first one: "a  b" yields "a b". The
            // first test fails at once when the next character is no blank.
            while (blankOrTab(next) && read(next)) {
            }
        }
        if (next == lineFeed) {
            trigrams.push_back(join(previousView, currentView, lineFeed));
            start();
        } else {
            previousButOneView = previousView;
            previousView = currentView;
            currentView = next;
        }
        more = read(next);
    }
    // The loop stores a window only when a further character follows, so the last one is stored
    // here.
    trigrams.push_back(join(previousButOneView, previousView, currentView));
    return trigrams;
}
