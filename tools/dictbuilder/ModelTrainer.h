#pragma once

#include <cstddef>
#include <map>
#include <set>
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
//
// The transition table is written compact unless told otherwise: the
// followers a context was never seen with all share one value, so instead of
// a row for each of them (nine rows in ten of a full table) it holds
//   "\0u" + context + "\0" + prefix   the shared value, for an unseen
//                                     follower made of prefix + one character
//   "\0a" + character                "0": the character ends some trigram
//   "\0format"                        "compact"
// beside the rows of the followers seen, and all rows packed in one value
// with where each starts (see CompactTransitions::packRowsListed) in a file
// of its own beside the table, its tie (size and hash) in the table. The
// engine answers every look-up of a compact table as of the full one; no row
// key of a full table holds a NUL.
class ModelTrainer
{
public:
    // The detector's own value for a transition its table lacks: a seen
    // transition never scores below an unseen one.
    static constexpr double kDefaultFloor = -8.0;
    // The compact transition table's marker row and its value.
    static const char kCompactMarker[];
    static const char kCompactFormat[];

    // floor: the lowest log-probability stored (at most 0).
    explicit ModelTrainer(double floor = kDefaultFloor);

    // Counts the trigrams of one text; texts are not joined to each other.
    void addText(const std::string& text);

    // True when some text held a transition (two trigrams) to learn from.
    bool hasData() const;

    // Trigram (or trigram followed by trigram) to log-probability.
    std::map<std::string, double> initTable() const;
    std::map<std::string, double> transitionTable() const;
    // The rows of the compact transition table, values as written.
    std::map<std::string, std::string> compactTransitionRows() const;

    // Full transition tables (a row for every unseen follower), as earlier
    // engines read them; compact by default.
    void setCompact(bool compactTables) { compact = compactTables; }
    // Where a compact table's packed rows go: a file of their own beside the
    // table (the default), or a row of the table, as earlier trainers wrote.
    void setPackedFile(bool ownFile) { packedFile = ownFile; }
    // Writes both tables of `language` under the models folder, creating
    // "<folder>/tcb"; on failure returns false with the reason in `error`.
    bool write(const std::string& folder, const std::string& language, std::string& error) const;

    // "<folder>/tcb/<md5Hex of "<language>.<table>">.tcb".
    static std::string tablePath(const std::string& folder, const std::string& language, const std::string& table);

private:
    struct Context
    {
        std::size_t total = 0;
        std::size_t distinct = 0;
        std::set<std::string> prefixes;
    };

    double logProbability(double count, double total) const;
    std::set<std::string> alphabet() const;
    Context contextOf(const std::map<std::string, std::size_t>& seen) const;

    double floor;
    bool compact = true;
    bool packedFile = true;
    std::map<std::string, std::size_t> lineStarts;
    std::size_t lineStartCount = 0;
    // Trigram -> (next trigram -> count).
    std::map<std::string, std::map<std::string, std::size_t>> followers;
};
