#include "MappedPackedRows.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

namespace {

using CompactTransitions::Kind;

// The kind of a stored row, and how many bytes of its key are the kind's
// prefix; false for rows that are no transitions (the marker, later forms).
bool kindOf(const char* key, std::size_t size, Kind& kind, std::size_t& prefix)
{
    if (size >= 2 && key[0] == '\0') {
        if (key[1] == 'a')
            kind = Kind::Alphabet;
        else if (key[1] == 'u')
            kind = Kind::Unseen;
        else
            return false;
        prefix = 2;
        return true;
    }
    kind = Kind::Seen;
    prefix = 0;
    return true;
}

}  // namespace

std::unique_ptr<MappedPackedRows> MappedPackedRows::open(const std::string& path, const std::string& tie)
{
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return nullptr;
    std::unique_ptr<MappedPackedRows> rows(new MappedPackedRows);
    struct stat info;
    // Rows are found by 32-bit places.
    if (fstat(file, &info) == 0 && info.st_size > 0 && static_cast<uint64_t>(info.st_size) < (uint64_t(1) << 32)) {
        const std::size_t size = static_cast<std::size_t>(info.st_size);
        // Populated at once: every page is read to check the file anyway.
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file, 0);
        if (mapped != MAP_FAILED) {
            rows->mapping = mapped;
            rows->length = size;
        }
    }
    ::close(file);
    if (!rows->mapping)
        return nullptr;
    const char* const bytes = static_cast<const char*>(rows->mapping);
    if (CompactTransitions::packedFileTie(bytes, rows->length) != tie)
        return nullptr;
    MappedPackedRows& held = *rows;
    // A row takes at least 12 bytes: a damaged count asks for no more.
    rows->starts.reserve(std::min(CompactTransitions::packedRowCount(bytes, rows->length), rows->length / 12));
    const bool sound = CompactTransitions::scanPacked(
        bytes, rows->length, false, [&held](std::size_t start, const char* key, std::size_t size, uint64_t) {
            held.starts.push_back(static_cast<uint32_t>(start));
            Kind kind;
            std::size_t prefix;
            if (kindOf(key, size, kind, prefix))
                ++held.counts[static_cast<int>(kind)];
        });
    if (!sound)
        return nullptr;
    return rows;
}

MappedPackedRows::~MappedPackedRows()
{
    if (mapping)
        munmap(mapping, length);
}

bool MappedPackedRows::find(const std::string& key, uint64_t& payload) const
{
    const char* const bytes = static_cast<const char*>(mapping);
    const std::string_view wanted(key);
    auto keyAt = [bytes](uint32_t start) {
        const char* stored;
        std::size_t size;
        uint64_t ignored;
        CompactTransitions::packedRowAt(bytes, start, stored, size, ignored);
        return std::string_view(stored, size);
    };
    const auto at = std::lower_bound(starts.begin(), starts.end(), wanted,
                                     [&keyAt](uint32_t start, std::string_view key) { return keyAt(start) < key; });
    if (at == starts.end() || keyAt(*at) != wanted)
        return false;
    const char* stored;
    std::size_t size;
    CompactTransitions::packedRowAt(bytes, *at, stored, size, payload);
    return true;
}

double MappedPackedRows::transition(const std::string& trigram, const std::string& next, double missing) const
{
    return CompactTransitions::resolve(
        [this](const std::string& key, double& value) {
            uint64_t payload = 0;
            if (!find(key, payload))
                return false;
            value = CompactTransitions::valueOf(payload);
            return true;
        },
        trigram, next, missing);
}

void MappedPackedRows::transitions(const std::vector<std::string>& trigrams, double missing,
                                   std::vector<double>& values) const
{
    values.assign(trigrams.size() > 1 ? trigrams.size() - 1 : 0, missing);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = transition(trigrams[i], trigrams[i + 1], missing);
}

std::size_t MappedPackedRows::rowCount(Kind kind) const
{
    return counts[static_cast<int>(kind)];
}

bool MappedPackedRows::orderedRow(std::size_t row, Kind& kind, const char*& key, std::size_t& size,
                                  uint64_t& payload) const
{
    CompactTransitions::packedRowAt(static_cast<const char*>(mapping), starts[row], key, size, payload);
    std::size_t prefix = 0;
    if (!kindOf(key, size, kind, prefix))
        return false;
    key += prefix;
    size -= prefix;
    return true;
}

void MappedPackedRows::forEachRow(Kind kind, const CompactTransitions::RowVisit& visit) const
{
    const char* const bytes = static_cast<const char*>(mapping);
    for (uint32_t start : starts) {
        const char* key;
        std::size_t size;
        uint64_t payload;
        CompactTransitions::packedRowAt(bytes, start, key, size, payload);
        Kind rowKind;
        std::size_t prefix;
        if (kindOf(key, size, rowKind, prefix) && rowKind == kind)
            visit(key + prefix, size - prefix, payload);
    }
}
