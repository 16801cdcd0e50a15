#include "TrigramReader.h"

#include <utf8.h>

namespace {

const std::size_t kLongestCharacter = 5;

bool isBlankOrTab(const std::string& character)
{
    return character == " " || character == "\t";
}

}  // namespace

TrigramReader::TrigramReader(const std::string& text_)
    : text(text_)
{
}

std::vector<std::string> TrigramReader::trigramsOf(const std::string& text)
{
    return TrigramReader(text).readAll();
}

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

void TrigramReader::startTrigram()
{
    previousButOne = "\n";
    previous = "\n";
    std::string character;
    while (readUtf8Char(character) && (isBlankOrTab(character) || character == "\n")) {
    }
    // The last character read: empty when the text had none left.
    current = character;
    trigram = previousButOne + previous + current;
}

std::vector<std::string> TrigramReader::readAll()
{
    std::vector<std::string> trigrams;
    startTrigram();
    std::string next;
    bool more = readUtf8Char(next);
    while (more) {
        trigrams.push_back(trigram);
        if (isBlankOrTab(current)) {
            while (isBlankOrTab(next) && readUtf8Char(next)) {
            }
        }
        if (next == "\n") {
            trigrams.push_back(previous + current + "\n");
            startTrigram();
        } else {
            previousButOne = previous;
            previous = current;
            current = next;
            trigram = previousButOne + previous + current;
        }
        more = readUtf8Char(next);
    }
    trigrams.push_back(trigram);
    return trigrams;
}
