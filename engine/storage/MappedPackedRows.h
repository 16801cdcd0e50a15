#pragma once

#include "CompactTransitions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A compact table's packed rows file (CompactTransitions::packRows) mapped
// read-only and answered in place, so that a model's table is ready as soon
// as it opens and nothing of it is copied but where each row starts: the
// rows are in key order, a look-up is a binary search among them. Answers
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
    std::size_t orderedRows() const override { return starts.size(); }
    bool orderedRow(std::size_t row, CompactTransitions::Kind& kind, const char*& key, std::size_t& size,
                    uint64_t& payload) const override;

private:
    MappedPackedRows() = default;

    // The row of exactly `key`.
    bool find(const std::string& key, uint64_t& payload) const;

    void* mapping = nullptr;
    std::size_t length = 0;
    std::vector<uint32_t> starts;
    std::size_t counts[3] = {0, 0, 0};
};
