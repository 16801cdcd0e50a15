#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class JointKeyMap;
class ValueNumbers;
namespace CompactTransitions {
class Rows;
enum class Kind;
}

// The compact transition tables of several languages joined into one: a
// detection looks up the same keys in every language's table, and here one
// look-up answers for all of them, so that a text costs a few cache misses
// per trigram rather than a few per trigram and language. Each language is
// answered exactly as its own table answers.
class JointTransitions
{
public:
    // The most tables it joins: a key's place holds which tables hold it in
    // 8 bits and where their values start in 24.
    static const std::size_t kMostTables = 8;

    // Joins `tables` (at most kMostTables, none null), in that order; gives
    // up, leaving it empty, once `abandon` is set (or when they hold more
    // values than a place can point to, or more than 65,536 distinct ones).
    JointTransitions(const std::vector<const CompactTransitions::Rows*>& tables,
                     const std::atomic<bool>& abandon);
    ~JointTransitions();

    JointTransitions(const JointTransitions&) = delete;
    JointTransitions& operator=(const JointTransitions&) = delete;

    // False when it was abandoned or gave up.
    bool complete() const { return done; }
    std::size_t tableCount() const { return tables; }

    // What CompactTransitions::Rows::transitions answers for the text's
    // trigrams, for each table in order (values[t] one value fewer than
    // trigrams). False, leaving the values as they were, for a trigram
    // holding a NUL byte: the tables then answer one by one.
    bool transitions(const std::vector<std::string>& trigrams, double missing,
                     std::vector<std::vector<double>>& values) const;

private:
    // Joins one map of each table: a key's payload gives the tables holding
    // it (a bit each) and where their values start in `into`.
    // join() of tables that all hold their rows in key order: a merge of
    // them, needing no memory but what it makes.
    bool merge(const std::vector<const CompactTransitions::Rows*>& tables, CompactTransitions::Kind kind,
               std::unique_ptr<JointKeyMap>& joined, std::vector<uint16_t>* into, ValueNumbers& numbers,
               const std::atomic<bool>& abandon);
    // False when it gave up.
    bool join(const std::vector<const CompactTransitions::Rows*>& tables, CompactTransitions::Kind kind,
              std::unique_ptr<JointKeyMap>& joined, std::vector<uint16_t>* into, ValueNumbers& numbers,
              const std::atomic<bool>& abandon);

    std::size_t tables = 0;
    bool done = false;
    std::unique_ptr<JointKeyMap> seen;
    std::unique_ptr<JointKeyMap> unseen;
    std::unique_ptr<JointKeyMap> alphabet;
    // Each key's values as numbers of the distinct values (valueTable):
    // the tables share few values, so that they take a quarter of the room.
    std::vector<uint16_t> seenValues;
    std::vector<uint16_t> unseenValues;
    std::vector<double> valueTable;
};
