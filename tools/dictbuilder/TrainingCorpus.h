#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Plain text in one language for training its language model, gathered from
// sentences (for example translated program messages) and word lists.
class TrainingCorpus
{
public:
    // Adds the lines of a text that remain after clean(); lines of fewer
    // than `minWords` words are left out (menu labels, option names).
    void addText(const std::string& text, size_t minWords = 3);

    // Adds words as lines of `wordsPerLine` words in a shuffled but fixed
    // order, so that the letters around word boundaries are learnt too. With
    // more than `maxWords` words, an evenly spread selection of that many is
    // taken. Empty words are skipped.
    void addWords(const std::vector<std::string>& words, size_t maxWords, size_t wordsPerLine = 10);

    // Printf directives go; characters other than letters, blanks, hyphens
    // between letters and common punctuation become blanks; blank runs
    // shrink to one; the ends are trimmed.
    static std::string clean(const std::string& line);

    const std::vector<std::string>& lines() const;
    // The lines, each ended by a line feed.
    std::string text() const;

private:
    std::vector<std::string> corpus;
};
