#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Cuts a text into the character trigrams that the language models are
// trained on and scored with. A character is one UTF-8 sequence; blanks and
// tabs in a row count once, and every line starts with two line feeds.
class TrigramReader
{
public:
    explicit TrigramReader(const std::string& text);

    // The trigrams of the whole text in order; never empty. Case is kept.
    std::vector<std::string> readAll();

    // The next character: a valid UTF-8 sequence, or up to five bytes of
    // invalid input (fewer where the text ends). A carriage return before
    // it is skipped. False at the end of the text, character unchanged.
    bool readUtf8Char(std::string& character);

    // readAll() of text.
    static std::vector<std::string> trigramsOf(const std::string& text);

private:
    const std::string text;
    std::size_t position = 0;
};
