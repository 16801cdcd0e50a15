#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CompactKeyMap;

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
// The same with where each row starts listed after the count (4 bytes
// each, from the value's start), so that a reader finds the rows without
// walking them first. Readers take either form.
std::string packRowsListed(const std::vector<std::pair<std::string, std::string>>& rows);

// New models keep the packed rows in a file of their own beside the table
// (packedRowsPath), mapped rather than read through the store: in the table
// the value would share a page with the marker and the small rows, which
// every open and early look-up then reads whole. The table holds the file's
// tie (packedFileTie) under packedFileKey(), which ties the file to it.
std::string packedFileKey();
// The table's path with ".tcb" (if it ends so) replaced by ".packed".
std::string packedRowsPath(const std::string& tablePath);
// The packed file's size and a hash of all its bytes (XXH3), as text:
// quick to check, so that the file can be used at once.
std::string packedFileTie(const char* packed, std::size_t size);
// The same for a file of `size` bytes whose XXH3 hash was taken in pieces.
std::string packedFileTie(std::size_t size, uint64_t hash);
// Whether `tie` is of that form.
bool currentTie(const std::string& tie);
// The tie earlier trainers wrote: the size and a hash of our own.
std::string earlierPackedFileTie(const char* packed, std::size_t size);
// Whether `tie`, of either form, is the tie of these bytes.
bool tiedTo(const char* packed, std::size_t size, const std::string& tie);

// Walks the rows of a packed value (of either form) in order, calling visit
// with where each row starts, its key and its value's bits; false, having
// visited none or some, when the value is damaged: out of bounds or of key
// order, its list of row starts not theirs, or (with `checkSum`) not
// matching its check sum.
using PackedVisit = std::function<void(std::size_t rowStart, const char* key, std::size_t keySize, uint64_t payload)>;
bool scanPacked(const char* packed, std::size_t size, bool checkSum, const PackedVisit& visit);
// The row count a packed value's head gives, unchecked (0 when too short).
std::size_t packedRowCount(const char* packed, std::size_t size);
// A row of a packed value at `rowStart` (as scanPacked gave it), unchecked.
void packedRowAt(const char* packed, std::size_t rowStart, const char*& key, std::size_t& keySize, uint64_t& payload);
// The list of where rows start of a value packed by packRowsListed: its
// row count and the offset of its first entry; false for the other form
// and when the list does not fit in the value. The entries are unchecked.
bool packedRowList(const char* packed, std::size_t size, std::size_t& count, std::size_t& listStart);
// Entry `row` of that list, unchecked.
uint32_t packedListedStart(const char* packed, std::size_t listStart, std::size_t row);
// The row at `rowStart` when it takes exactly the bytes up to `rowEnd`
// (the next row's start, or where the check sum starts); false otherwise,
// reading nothing outside them.
bool packedRowWithin(const char* packed, std::size_t rowStart, std::size_t rowEnd, const char*& key,
                     std::size_t& keySize, uint64_t& payload);
// Where a packed value's check sum starts (0 when too short).
std::size_t packedBodySize(std::size_t size);

// Where the last UTF-8 sequence of the text starts (its last lead byte), as
// the trainer splits a follower into prefix and character.
std::size_t lastCharacterStart(const char* text, std::size_t size);

// A row's 8-byte payload: the bits of its value.
inline double valueOf(uint64_t payload)
{
    double value;
    std::memcpy(&value, &payload, sizeof value);
    return value;
}

// A look-up of one row: true with its value when the table holds it.
using RowLookUp = std::function<bool(const std::string& key, double& value)>;

// Resolves one transition through `row`.
double resolve(const RowLookUp& row, const std::string& trigram, const std::string& next, double missing);

// The kinds of rows of a compact table: the followers seen, the shared
// values of the unseen ones ("\0u" rows, without the prefix), the
// characters ("\0a" rows, without the prefix).
enum class Kind { Seen, Unseen, Alphabet };
using RowVisit = std::function<void(const char* key, std::size_t size, uint64_t payload)>;

// A compact table in memory, however it is held.
class Rows
{
public:
    virtual ~Rows() = default;

    virtual double transition(const std::string& trigram, const std::string& next, double missing) const = 0;
    // transition() of each trigram and the one after it, in order: one
    // value fewer than trigrams.
    virtual void transitions(const std::vector<std::string>& trigrams, double missing,
                             std::vector<double>& values) const = 0;
    // How many rows of a kind it holds, and each of them (payload: the
    // value's bits), in no particular order.
    virtual std::size_t rowCount(Kind kind) const = 0;
    virtual void forEachRow(Kind kind, const RowVisit& visit) const = 0;
    // Rows held in key order can be walked one at a time, by number, rows of
    // every kind together (rowKind tells each row's kind and key without
    // its kind's prefix; false for rows that are no transitions).
    virtual bool inKeyOrder() const { return false; }
    virtual std::size_t orderedRows() const { return 0; }
    virtual bool orderedRow(std::size_t, Kind&, const char*&, std::size_t&, uint64_t&) const { return false; }
    // Reads its memory once (until `stop` is set), so that the first
    // look-ups find it at hand: a mapped file's pages are then set up.
    virtual void warm(const std::atomic<bool>&) const {}
    // How many rows it holds.
    std::size_t size() const
    {
        return rowCount(Kind::Seen) + rowCount(Kind::Unseen) + rowCount(Kind::Alphabet);
    }
};

// A compact table held in memory: rows are added as read, then finish()
// lays them out for look-ups (CompactKeyMap).
class Table : public Rows
{
public:
    Table();
    ~Table() override;

    // Adds one row as stored (the marker row is left out).
    void add(const std::string& key, const std::string& value);
    void add(const char* key, std::size_t keySize, const char* value, std::size_t valueSize);
    // Adds the rows of a packed value (packRows); false, having added none
    // or some, when it is damaged: the table is then to be dropped.
    bool addPacked(const char* packed, std::size_t size);
    void finish();

    double transition(const std::string& trigram, const std::string& next, double missing) const override;
    void transitions(const std::vector<std::string>& trigrams, double missing,
                     std::vector<double>& values) const override;
    std::size_t rowCount(Kind kind) const override;
    void forEachRow(Kind kind, const RowVisit& visit) const override;

private:
    const CompactKeyMap& map(Kind kind) const;
    void addPayload(const char* key, std::size_t keySize, uint64_t payload);
    // The rule for a follower without a row of its own.
    double unseenTransition(const std::string& trigram, const std::string& next, double missing) const;

    std::unique_ptr<CompactKeyMap> seen;
    std::unique_ptr<CompactKeyMap> unseen;
    std::unique_ptr<CompactKeyMap> alphabet;
};

}  // namespace CompactTransitions
