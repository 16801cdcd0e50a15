#pragma once

#include "CompactTransitions.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// A compact table's packed rows file (CompactTransitions::packRowsListed, or
// packRows as earlier trainers wrote it) mapped read-only and answered in
// place, so that a model's table is ready as soon as it opens: the rows are
// in key order, a look-up is a binary search among them through the file's
// own list of where they start (for a file without one, a list made by
// walking its rows). Each row read must take exactly the bytes up to the
// next one's start, so that no list makes it read outside the file. Answers
// as a Table holding the same rows.
class MappedPackedRows : public CompactTransitions::Rows
{
public:
    // The file at `path` mapped, when its tie (CompactTransitions::
    // packedFileTie) is `tie` and its rows are sound; null otherwise.
    static std::unique_ptr<MappedPackedRows> open(const std::string& path, const std::string& tie);
    ~MappedPackedRows() override;

    MappedPackedRows(const MappedPackedRows&) = delete;
    MappedPackedRows& operator=(const MappedPackedRows&) = delete;

    double transition(const std::string& trigram, const std::string& next, double missing) const override;
    void transitions(const std::vector<std::string>& trigrams, double missing,
                     std::vector<double>& values) const override;
    std::size_t rowCount(CompactTransitions::Kind kind) const override;
    void forEachRow(CompactTransitions::Kind kind, const CompactTransitions::RowVisit& visit) const override;
    bool inKeyOrder() const override { return true; }
    void warm(const std::atomic<bool>& stop) const override;
    std::size_t orderedRows() const override { return rows; }
    bool orderedRow(std::size_t row, CompactTransitions::Kind& kind, const char*& key, std::size_t& size,
                    uint64_t& payload) const override;

private:
    MappedPackedRows() = default;

    // The row of exactly `key`.
    bool find(const std::string& key, uint64_t& payload) const;
    std::size_t startOf(std::size_t row) const;
    // Row `row`; false when it does not take exactly its bytes.
    bool rowAt(std::size_t row, const char*& key, std::size_t& size, uint64_t& payload) const;
    // The key of row `row`, empty when it is unsound.
    std::string_view keyAt(std::size_t row) const;
    // The first row whose key is not below `key`.
    std::size_t lowerBound(std::string_view key) const;
    // True when the file's list starts at its first row, rises by a row's
    // least size at each step (unless `entriesChecked`) and its last row
    // ends where the check sum starts.
    bool listSound(bool entriesChecked) const;
    // Checks the file of a tie of the current form read through the kernel
    // in pieces, its list too when it has one (`listChecked`).
    bool readAndCheck(int file, const std::string& tie, bool& listChecked);
    // The rows of each kind, found by where their keys' prefixes lie.
    void countKinds() const;

    void* mapping = nullptr;
    std::size_t length = 0;
    // Where the rows end and the check sum starts.
    std::size_t body = 0;
    std::size_t rows = 0;
    // Where the file's list of row starts lies; 0 when it has none and
    // `starts` was made instead.
    std::size_t listStart = 0;
    std::vector<uint32_t> starts;
    // The key of every kSampleStride-th row from the first, taken as the
    // file is checked; empty when they could not be.
    static const std::size_t kSampleStride = 64;
    std::vector<std::string> samples;
    // Counted when first asked for: counting reads pages look-ups may never
    // need.
    mutable std::once_flag counted;
    mutable std::size_t counts[3] = {0, 0, 0};
};
