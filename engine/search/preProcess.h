#pragma once

#include <memory>
#include <string>
#include <utility>

class IDictionary;
class WordAtBeginningOfSentenceSpecification;

// Normalises a searched word and its context before combinations are built
// from them: lower-cases a word that is capitalised only because it opens a
// sentence, sets marks apart from words, splits off apostrophes, moves a
// search on a lone "/" or "-" to the word in front of it and joins numbers.
class preProcess
{
public:
    // stopWords is not owned; null means that there are no stop words.
    explicit preProcess(IDictionary* stopWords);
    preProcess(const preProcess&) = delete;
    preProcess& operator=(const preProcess&) = delete;
    virtual ~preProcess();

    // The normalised word, "||" and the normalised context, which marks the
    // word's place with "<w>" again.
    std::string process(std::string context, std::string word);
    // The same two texts apart (first the word). Callers that need them apart
    // use this: a word or a context may begin or end with a vertical line,
    // which makes splitting the joined text at "||" ambiguous.
    std::pair<std::string, std::string> processParts(std::string context, std::string word);

private:
    using Parts = std::pair<std::string, std::string>;

    Parts processAt(const std::string& context, std::string word, int depth);
    Parts retargetSlashOrDash(const std::string& word, const std::string& context,
                              const std::string& before, const std::string& after, int depth);
    // Builds the context around the finished word from the texts on its sides.
    static Parts finish(const std::string& word, std::string before, std::string after);

    static std::string normalizePiece(std::string text, bool isWord);
    static std::string separateMarks(const std::string& text);
    static bool isSingleMark(const std::string& text);
    static void splitApostrophes(std::string& word, std::string& before, std::string& after);
    static void separateApostrophes(std::string& text);
    static std::string joinNumbers(const std::string& text);
    static std::string joinWordAndContext(const std::string& word, const std::string& context);

    std::unique_ptr<WordAtBeginningOfSentenceSpecification> sentenceStart;
};
