#pragma once

#include <cstddef>
#include <map>
#include <string>

// Trains the character-trigram model of one language from plain text and
// writes its two tables the way the engine's language detector reads them:
// "init" (a line's first trigram) and "transition" (a trigram followed by
// the next), keyed by lower-cased trigrams, valued by natural-log
// probabilities in C-locale decimal text. Texts are cut into trigrams by
// the engine's own routine, so trained and scored trigrams agree.
//
// Line starts are counted as they come. Transitions are smoothed
// (Witten-Bell): a context keeps part of its probability for the characters
// it was never seen with, and the table holds those too, so that a small
// training text still scores unseen words of its language above the
// detector's default for a missing transition. No value is stored below
// the floor.
class ModelTrainer
{
public:
    // The detector's own value for a transition its table lacks: a seen
    // transition never scores below an unseen one.
    static constexpr double kDefaultFloor = -8.0;

    // floor: the lowest log-probability stored (at most 0).
    explicit ModelTrainer(double floor = kDefaultFloor);

    // Counts the trigrams of one text; texts are not joined to each other.
    void addText(const std::string& text);

    // True when some text held a transition (two trigrams) to learn from.
    bool hasData() const;

    // Trigram (or trigram followed by trigram) to log-probability.
    std::map<std::string, double> initTable() const;
    std::map<std::string, double> transitionTable() const;

    // Writes both tables of `language` under the models folder, creating
    // "<folder>/tcb"; on failure returns false with the reason in `error`.
    bool write(const std::string& folder, const std::string& language, std::string& error) const;

    // "<folder>/tcb/<md5Hex of "<language>.<table>">.tcb".
    static std::string tablePath(const std::string& folder, const std::string& language, const std::string& table);

private:
    double logProbability(double count, double total) const;

    double floor;
    std::map<std::string, std::size_t> lineStarts;
    std::size_t lineStartCount = 0;
    // Trigram -> (next trigram -> count).
    std::map<std::string, std::map<std::string, std::size_t>> followers;
};
