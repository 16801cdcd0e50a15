#pragma once

#include "IReadOnlyLDPersistence.h"
#include "LookUpMemo.h"
#include "TokyoPersistence.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace CompactTransitions {
class Rows;
}

// The two tables of one language opened read-only from the models folder.
// A table that is missing reads as empty: every look-up takes its default.
// The values last looked up are kept (LookUpMemo): a text's trigrams recur.
// A compact transition table (see CompactTransitions) is held in memory: its
// packed rows file mapped as it opens (MappedPackedRows), or for older
// models read by a thread of its own, below the searching threads'
// priority; a transition asked for meanwhile, or after the reading failed,
// goes to the file, which answers alike: a search never waits for the
// reading.
class ReadOnlyTokyoPersistence : public TokyoPersistence, public IReadOnlyLDPersistence
{
public:
    ReadOnlyTokyoPersistence();
    // Stops the reading thread.
    ~ReadOnlyTokyoPersistence() override;

    // Look-up defaults for keys a table does not hold.
    static constexpr double kMissingTransition = -8.0;
    static constexpr double kMissingLineStart = -10.0;
    static constexpr double kMissingInit = -1e20;

    void open(const std::string& folder, const std::string& language) override;
    double transition(const std::string& trigram, const std::string& next) override;
    double init(const std::string& trigram) override;
    void transitions(const std::vector<std::string>& trigrams, std::vector<double>& values) override;

    // The table's file: the folder, "/tcb/", md5Hex of "<language>.<table>",
    // ".tcb". The folder may end in either separator.
    static std::string tablePath(const std::string& folder, const std::string& language,
                                 const std::string& table);

    // True once the compact transition table is held in memory (tests).
    bool transitionsInMemory() const { return inMemory.load() != nullptr; }
    // Waits until the reading thread is done.
    void waitForTransitions();
    // The compact transition table in memory, once read (waiting for the
    // reading, or until `abandon` is set); null when there is none. It
    // lives as long as this or until dropTransitions().
    const CompactTransitions::Rows* transitionsWhenRead(const std::atomic<bool>& abandon);
    // Reads the compact table in memory once, if it is held (see
    // CompactTransitions::Rows::warm); waits for nothing.
    void warmTransitions(const std::atomic<bool>& stop);
    // Gives the table in memory back once another copy answers for it (the
    // joint tables of the shared models): look-ups go to the file from then
    // on. Waits for look-ups using the table.
    void dropTransitions();

private:
    double lookUp(ISearch* table, LookUpMemo& memo, const std::string& key, double missing);
    double transitionFromTable(const std::string& trigram, const std::string& next);
    void stopReading();
    void readTransitions(const std::string& file);
    // The table in memory, held for use until leaveTable(); null (and
    // nothing held) while it is being read, when the reading failed or the
    // table was dropped.
    const CompactTransitions::Rows* enterTable();
    void leaveTable();

    bool compact = false;
    std::thread reader;
    std::atomic<bool> stopping{false};
    std::unique_ptr<CompactTransitions::Rows> held;
    std::atomic<const CompactTransitions::Rows*> inMemory{nullptr};
    // Look-ups using the table in memory (see dropTransitions).
    std::atomic<int> tableUsers{0};
    std::mutex readingAccess;
    std::condition_variable readingDone;
    bool reading = false;

    LookUpMemo initMemo{1 << 12};
    LookUpMemo transitionMemo{1 << 15};
};
