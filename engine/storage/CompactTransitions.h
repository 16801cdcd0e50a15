#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CompactKeyMap;
class JointTransitions;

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

// The key of the row holding every other row packed into one value (see
// packRows), so that a reader gets the table with one read rather than a
// walk over the file; readers that do not know it pass it by.
std::string packedRowsKey();
// The rows (key to value text as stored, keys ascending and each once)
// packed: a mark, the row count,
// each key with its length and its value as read (8 bytes), then a check
// sum of all before it.
std::string packRows(const std::vector<std::pair<std::string, std::string>>& rows);

// New models keep the packed rows in a file of their own beside the table
// (packedRowsPath), read without the store: in the table the value would
// share a page with the marker and the small rows, which every open and
// early look-up then reads whole. The table holds the packed rows' check sum
// under packedFileKey() (decimal text), which ties the file to it.
std::string packedFileKey();
// The table's path with ".tcb" (if it ends so) replaced by ".packed".
std::string packedRowsPath(const std::string& tablePath);
// The check sum that ends a packed value (its last 8 bytes); 0 when it is
// too short to hold one.
uint64_t packedChecksum(const char* packed, std::size_t size);

// Where the last UTF-8 sequence of the text starts (its last lead byte), as
// the trainer splits a follower into prefix and character.
std::size_t lastCharacterStart(const char* text, std::size_t size);

// A look-up of one row: true with its value when the table holds it.
using RowLookUp = std::function<bool(const std::string& key, double& value)>;

// Resolves one transition through `row`.
double resolve(const RowLookUp& row, const std::string& trigram, const std::string& next, double missing);

// A compact table held in memory: rows are added as read, then finish()
// lays them out for look-ups (CompactKeyMap).
class Table
{
public:
    Table();
    ~Table();

    // Adds one row as stored (the marker row is left out).
    void add(const std::string& key, const std::string& value);
    void add(const char* key, std::size_t keySize, const char* value, std::size_t valueSize);
    // Adds the rows of a packed value (packRows); false, having added none
    // or some, when it is damaged: the table is then to be dropped.
    bool addPacked(const char* packed, std::size_t size);
    void finish();

    double transition(const std::string& trigram, const std::string& next, double missing) const;
    // transition() of each trigram and the one after it, in order: one
    // value fewer than trigrams.
    void transitions(const std::vector<std::string>& trigrams, double missing, std::vector<double>& values) const;
    // How many rows it holds.
    std::size_t size() const;

private:
    friend class ::JointTransitions;

    void addPayload(const char* key, std::size_t keySize, uint64_t payload);
    // The rule for a follower without a row of its own.
    double unseenTransition(const std::string& trigram, const std::string& next, double missing) const;

    std::unique_ptr<CompactKeyMap> seen;
    std::unique_ptr<CompactKeyMap> unseen;
    std::unique_ptr<CompactKeyMap> alphabet;
};

}  // namespace CompactTransitions
