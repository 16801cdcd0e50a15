/*
 * Turns raw text and word lists into the lines of a training corpus. addText() splits text into
 * lines, passes each through clean() and keeps those with enough words; addWords() thins, shuffles
 * and groups a word list, and adds the result without cleaning it. Both append to the same list,
 * so the order of calls is the order of the corpus.
 */
#include "TrainingCorpus.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>

namespace {

bool isAsciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Length of the printf directive at text[i] == '%', or 0.
size_t directiveLength(const std::string& text, size_t i)
{
    size_t j = i + 1;
    // Skips flags, width, precision and length modifiers. The NUL test is needed because strchr()
    // also matches the terminator of its search string. "%5.2f" gives 5, while "% of" stops at the
    // blank and gives 0.
    while (j < text.size() && text[j] != '\0' && std::strchr("-+#0123456789.*'$lhqjztL", text[j])) {
        ++j;
    }
    if (j < text.size() && text[j] != '\0' && std::strchr("diouxXeEfFgGaAcspn%", text[j])) {
        return j - i + 1;
    }
    return 0;
}

size_t countWords(const std::string& line)
{
    size_t words = 0;
    bool inWord = false;
    // Words are runs of non-blanks, so punctuation standing alone counts as one.
    for (char c : line) {
        const bool blank = c == ' ';
        if (!blank && !inWord) {
            ++words;
        }
        inWord = !blank;
    }
    return words;
}

}  // namespace

std::string TrainingCorpus::clean(const std::string& line)
{
    static const char kPunctuation[] = ".,;:!?\"'()";
    std::string out;
    for (size_t i = 0; i < line.size();) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == '%') {
            const size_t skip = directiveLength(line, i);
            if (skip > 0) {
                // A blank takes the directive's place so that its neighbours do not join: "a%sb"
                // becomes "a b". A '%' that starts no directive falls through and also ends up as
                // a blank.
                out.push_back(' ');
                i += skip;
                continue;
            }
        }
        if (c >= 0x80) {
            // A whole UTF-8 sequence; letters from U+00C0 on, but not the
            // multiplication and division signs. Lower code points (no-break
            // space, guillemets, inverted marks) are marks or blanks.
            size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
            // A sequence cut off by the end of the line is shortened to what is there, which keeps
            // the reads below in range.
            length = std::min(length, line.size() - i);
            const std::string sequence = line.substr(i, length);
            const bool latin1Mark = length == 2 && c == 0xC2;
            const bool notLetter = sequence == "\xC3\x97" || sequence == "\xC3\xB7";
            // Length 1 means a stray continuation byte, an invalid lead, or a lead at the very end
            // of the line.
            if (length == 1 || notLetter) {
                out.push_back(' ');
            } else if (latin1Mark) {
                const unsigned char second = static_cast<unsigned char>(line[i + 1]);
                // ¡ and ¿ are the Spanish opening marks; keep them.
                if (second == 0xA1 || second == 0xBF) {
                    out += sequence;
                } else {
                    out.push_back(' ');
                }
            } else {
                out += sequence;
            }
            i += length;
            continue;
        }
        if (isAsciiLetter(c) || c == ' ' || (c != '\0' && std::strchr(kPunctuation, c))) {
            out.push_back(static_cast<char>(c));
        } else if (c == '-' && !out.empty() && out.back() != ' ' && i + 1 < line.size()
                   && (isAsciiLetter(static_cast<unsigned char>(line[i + 1])) || static_cast<unsigned char>(line[i + 1]) >= 0xC3)) {
            // "e-mail" keeps its hyphen; "-v", "a - b" and "a--b" get blanks. 0xC3 is the lowest
            // lead byte of the accented letters kept above.
            out.push_back('-');
        } else {
            out.push_back(' ');
        }
        ++i;
    }
    std::string collapsed;
    for (char c : out) {
        // The test for an empty result drops leading blanks; the loop after this one removes the
        // trailing blank.
        if (c == ' ' && (collapsed.empty() || collapsed.back() == ' ')) {
            continue;
        }
        collapsed.push_back(c);
    }
    while (!collapsed.empty() && collapsed.back() == ' ') {
        collapsed.pop_back();
    }
    return collapsed;
}

void TrainingCorpus::addText(const std::string& text, size_t minWords)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A carriage return from a CRLF line end becomes a blank in clean() and is trimmed off.
        line = clean(line);
        if (!line.empty() && countWords(line) >= minWords) {
            corpus.push_back(line);
        }
    }
}

void TrainingCorpus::addWords(const std::vector<std::string>& words, size_t maxWords, size_t wordsPerLine)
{
    std::vector<std::string> chosen;
    // Empty words go first, so that they take no places in the selection of `maxWords`.
    for (const std::string& word : words) {
        if (!word.empty()) {
            chosen.push_back(word);
        }
    }
    if (chosen.size() > maxWords) {
        std::vector<std::string> spread;
        spread.reserve(maxWords);
        for (size_t k = 0; k < maxWords; ++k) {
            // With 10 words and a limit of 4 this picks indexes 0, 2, 5 and 7. A limit of 0 skips
            // the loop and leaves no words.
            spread.push_back(chosen[k * chosen.size() / maxWords]);
        }
        chosen.swap(spread);
    }
    // A fixed seed and our own Fisher-Yates pass: the same words give the
    // same corpus on every machine.
    std::mt19937 random(20130501);
    // The output of mt19937 is fixed by the C++ standard, while std::shuffle and the standard
    // distributions may differ between libraries. Changing the seed or this loop changes every
    // corpus built from words.
    for (size_t i = chosen.size(); i > 1; --i) {
        const size_t j = random() % i;
        std::swap(chosen[i - 1], chosen[j]);
    }
    // A step of 0 would keep the loop below from advancing.
    const size_t perLine = std::max<size_t>(1, wordsPerLine);
    for (size_t start = 0; start < chosen.size(); start += perLine) {
        std::string line;
        // The last line takes what is left: 25 words at 10 a line give 10, 10 and 5.
        for (size_t k = start; k < std::min(chosen.size(), start + perLine); ++k) {
            line += (line.empty() ? "" : " ") + chosen[k];
        }
        corpus.push_back(line);
    }
}

// Refers to the live list, so later add calls show through it and may invalidate iterators into
// it.
const std::vector<std::string>& TrainingCorpus::lines() const
{
    return corpus;
}

std::string TrainingCorpus::text() const
{
    std::string all;
    for (const std::string& line : corpus) {
        all += line;
        all.push_back('\n');
    }
    return all;
}
