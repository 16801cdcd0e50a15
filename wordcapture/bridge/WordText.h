#pragma once

#include <string>

// A captured word with the texts before and after it, and the context built
// from them: the word's marks (quotes, hyphens, middle dots) move out into
// the texts around it, and "<w>" takes the word's place.
struct WordText
{
    std::u16string word;
    std::u16string before;
    std::u16string after;
    std::u16string context;

    static bool isWordMark(char16_t c);

    // Moves leading marks to the end of `before` and trailing ones to the
    // front of `after`; false, with an empty word, when only marks were left.
    bool trimWordPunctuation();

    // Trims the word, then builds `context`: before + "<w>" + after, or,
    // given the whole text the word was found in, that text with every
    // occurrence of before + word + after marked. An empty word on return
    // means there is nothing to hand out.
    void buildContext(const std::u16string* wholeText);
};
