#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The rules of a compact transition table (see the model trainer): the rows
// of the followers seen, one shared value per context and prefix for the
// followers not seen, and the characters that end some trigram. Answers a
// look-up as the full table would: the seen row, else the shared value when
// the follower is a known prefix of the context followed by a known
// character, else `missing`.
namespace CompactTransitions {

// The key of the marker row, and its value.
std::string markerKey();
extern const char kFormat[];

// A look-up of one row: true with its value when the table holds it.
using RowLookUp = std::function<bool(const std::string& key, double& value)>;

// Resolves one transition through `row`.
double resolve(const RowLookUp& row, const std::string& trigram, const std::string& next, double missing);

// A compact table held in memory: rows are added as read, then finish()
// lays them out for look-ups (open addressing over one block of keys, so
// that a look-up touches few cache lines).
class Table
{
public:
    Table();
    ~Table();

    // Adds one row as stored (the marker row is left out).
    void add(const std::string& key, const std::string& value);
    void finish();

    double transition(const std::string& trigram, const std::string& next, double missing) const;
    // transition() of each trigram and the one after it, in order: one
    // value fewer than trigrams.
    void transitions(const std::vector<std::string>& trigrams, double missing, std::vector<double>& values) const;
    // How many rows it holds.
    std::size_t size() const;

private:
    class KeyMap;

    // The rule for a follower without a row of its own.
    double unseenTransition(const std::string& trigram, const std::string& next, double missing) const;

    std::unique_ptr<KeyMap> seen;
    std::unique_ptr<KeyMap> unseen;
    std::unique_ptr<KeyMap> alphabet;
};

}  // namespace CompactTransitions
