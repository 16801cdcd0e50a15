/*
 * Builds a context string in which a marker stands for the captured word, trimming first: that
 * only moves characters between the three parts, so their concatenation, later searched for in the
 * whole text, stays the same.
 */
#include "WordText.h"

namespace {

const std::u16string kMarker = u"<w>";

} // namespace

bool WordText::isWordMark(char16_t c)
{
    switch (c) {
    case u'-':
    case u'\u00B7':
    case u'"':
    case u'\'':
    case u'\u2018':
    case u'\u2019':
    case u'\u201C':
    case u'\u201D':
    case u'\u00AB':
    case u'\u00BB':
    case u'\u201B':
        return true;
    default:
        return false;
    }
}

bool WordText::trimWordPunctuation()
{
    size_t first = 0;
    while (first < word.size() && isWordMark(word[first]))
        ++first;
    size_t end = word.size();
    // Stopping at `first` sends a word of marks alone wholly to `before`.
    while (end > first && isWordMark(word[end - 1]))
        --end;
    before += word.substr(0, first);
    after.insert(0, word, end, std::u16string::npos);
    word = word.substr(first, end - first);
    return !word.empty();
}

void WordText::buildContext(const std::u16string* wholeText)
{
    context.clear();
    if (!trimWordPunctuation())
        return;
    context = before + kMarker + after;
    if (!wholeText || wholeText->empty())
        return;
    const std::u16string phrase = before + word + after;
    std::u16string text = *wholeText;
    bool replaced = false;
    for (size_t at = text.find(phrase); at != std::u16string::npos; at = text.find(phrase, at + context.size())) {
        text.replace(at, phrase.size(), context);
        replaced = true;
    }
    // Overlapping matches are not all replaced: with word "a", after "ba" and whole text "ababa",
    // the result "<w>baba" still holds "aba", so the short context stays.
    if (replaced && text.find(phrase) == std::u16string::npos)
        context = std::move(text);
}
