#include "MappedPackedRows.h"

#include "FdIo.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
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
    // A file tied by XXH3 is checked by reading it through the kernel rather
    // than through the mapping: touching each page of a new mapping costs
    // more than copying it (on virtual machines many times more, and threads
    // touching pages wait for each other), and look-ups touch few of them.
    // Earlier ties are checked through the mapping.
    const bool readToCheck = CompactTransitions::currentTie(tie);
    bool listChecked = false;
    struct stat info;
    // Rows are found by 32-bit places.
    if (fstat(file, &info) == 0 && info.st_size > 0 && static_cast<uint64_t>(info.st_size) < (uint64_t(1) << 32)) {
        const std::size_t size = static_cast<std::size_t>(info.st_size);
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file, 0);
        if (mapped != MAP_FAILED) {
            rows->mapping = mapped;
            rows->length = size;
            if (readToCheck && !rows->readAndCheck(file, tie, listChecked)) {
                ::close(file);
                return nullptr;
            }
        }
    }
    ::close(file);
    if (!rows->mapping)
        return nullptr;
    const char* const bytes = static_cast<const char*>(rows->mapping);
    if (!readToCheck && !CompactTransitions::tiedTo(bytes, rows->length, tie))
        return nullptr;
    rows->body = CompactTransitions::packedBodySize(rows->length);
    if (CompactTransitions::packedRowList(bytes, rows->length, rows->rows, rows->listStart)) {
        if (!rows->listSound(listChecked))
            return nullptr;
    } else {
        // Files of earlier trainers list no row starts: the rows are walked.
        MappedPackedRows& held = *rows;
        // A row takes at least 12 bytes: a damaged count asks for no more.
        held.starts.reserve(std::min(CompactTransitions::packedRowCount(bytes, held.length), held.length / 12));
        const bool sound = CompactTransitions::scanPacked(
            bytes, held.length, false, [&held](std::size_t start, const char* key, std::size_t size, uint64_t) {
                if (held.starts.size() % kSampleStride == 0)
                    held.samples.emplace_back(key, size);
                held.starts.push_back(static_cast<uint32_t>(start));
            });
        if (!sound)
            return nullptr;
        held.rows = held.starts.size();
    }
    return rows;
}

bool MappedPackedRows::readAndCheck(int file, const std::string& tie, bool& listChecked)
{
    std::unique_ptr<XXH3_state_t, XXH_errorcode (*)(XXH3_state_t*)> hash(XXH3_createState(), XXH3_freeState);
    if (!hash || XXH3_64bits_reset(hash.get()) != XXH_OK)
        return false;
    // Small enough to come from heap pages already in use. A multiple of 4:
    // the list's entries never straddle two pieces.
    std::vector<char> piece(64 << 10);
    const std::size_t end = CompactTransitions::packedBodySize(length);
    bool listed = false;
    bool sound = true;
    std::size_t count = 0;
    std::size_t list = 0;
    std::size_t previous = 0;
    // The sampled rows' spans, from the list, and the bytes of the one being
    // read (a row may straddle two pieces).
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::size_t nextSample = 0;
    std::string sampled;
    bool sampling = true;
    for (std::size_t at = 0; at < length;) {
        const std::size_t size = std::min(piece.size(), length - at);
        if (!FdIo::readExactlyAt(file, piece.data(), size, static_cast<off_t>(at)))
            return false;
        XXH3_64bits_update(hash.get(), piece.data(), size);
        // The head is in the first piece: its count is checked against the
        // whole file.
        if (at == 0 && size >= 8)
            listed = CompactTransitions::packedRowList(piece.data(), length, count, list);
        const std::size_t listEnd = list + 4 * count;
        for (std::size_t offset = std::max(at, list); listed && sound && offset < std::min(at + size, listEnd);
             offset += 4) {
            const std::size_t start = CompactTransitions::packedListedStart(piece.data(), offset - at, 0);
            sound = offset == list ? start == listEnd : start >= previous + 12;
            previous = start;
            const std::size_t row = (offset - list) / 4;
            if (row % kSampleStride == 1)
                spans.back().second = start;
            if (row % kSampleStride == 0)
                spans.emplace_back(start, row + 1 == count ? end : 0);
        }
        // The sampled rows' keys, as the rows come (after the list).
        while (listed && sound && sampling && nextSample < spans.size() && spans[nextSample].first < at + size) {
            const std::size_t rowStart = spans[nextSample].first;
            const std::size_t rowEnd = spans[nextSample].second;
            if (rowEnd < rowStart + 12 || rowEnd - rowStart > piece.size()) {
                // Not a row: the list is refused below; or one too long to
                // keep: look-ups then search all rows.
                sampling = false;
                break;
            }
            const std::size_t from = std::max(rowStart, at);
            const std::size_t to = std::min(rowEnd, at + size);
            if (to > from)
                sampled.append(piece.data() + (from - at), to - from);
            if (rowEnd > at + size)
                break;
            const char* key;
            std::size_t keySize;
            uint64_t payload;
            sound = CompactTransitions::packedRowWithin(sampled.data(), 0, sampled.size(), key, keySize, payload);
            if (sound)
                samples.emplace_back(key, keySize);
            sampled.clear();
            ++nextSample;
        }
        at += size;
    }
    if (!sampling || nextSample != spans.size())
        samples.clear();
    if (CompactTransitions::packedFileTie(length, XXH3_64bits_digest(hash.get())) != tie)
        return false;
    if (listed && (!sound || (count == 0 && list != end)))
        return false;
    listChecked = listed;
    return true;
}

MappedPackedRows::~MappedPackedRows()
{
    if (mapping)
        munmap(mapping, length);
}

void MappedPackedRows::warm(const std::atomic<bool>& stop) const
{
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const volatile char* const bytes = static_cast<const char*>(mapping);
    for (std::size_t at = 0; at < length && !stop.load(std::memory_order_relaxed); at += 64 * page) {
        const std::size_t end = std::min(length, at + 64 * page);
        for (std::size_t touched = at; touched < end; touched += page)
            (void)bytes[touched];
    }
}

bool MappedPackedRows::listSound(bool entriesChecked) const
{
    const char* const bytes = static_cast<const char*>(mapping);
    // The list's end is the first row's start: packedRowList kept it
    // within the body.
    std::size_t previous = listStart + 4 * rows;
    if (rows == 0)
        return previous == body;
    if (!entriesChecked) {
        if (CompactTransitions::packedListedStart(bytes, listStart, 0) != previous)
            return false;
        for (std::size_t row = 1; row < rows; ++row) {
            const std::size_t start = CompactTransitions::packedListedStart(bytes, listStart, row);
            if (start < previous + 12)
                return false;
            previous = start;
        }
    }
    // The last row ends where the check sum starts.
    const char* key;
    std::size_t size;
    uint64_t payload;
    return rowAt(rows - 1, key, size, payload);
}

std::size_t MappedPackedRows::startOf(std::size_t row) const
{
    return listStart ? CompactTransitions::packedListedStart(static_cast<const char*>(mapping), listStart, row)
                     : starts[row];
}

bool MappedPackedRows::rowAt(std::size_t row, const char*& key, std::size_t& size, uint64_t& payload) const
{
    const std::size_t end = row + 1 < rows ? startOf(row + 1) : body;
    if (end > body)
        return false;
    return CompactTransitions::packedRowWithin(static_cast<const char*>(mapping), startOf(row), end, key, size,
                                               payload);
}

std::string_view MappedPackedRows::keyAt(std::size_t row) const
{
    const char* key;
    std::size_t size;
    uint64_t payload;
    return rowAt(row, key, size, payload) ? std::string_view(key, size) : std::string_view();
}

std::size_t MappedPackedRows::lowerBound(std::string_view key) const
{
    std::size_t first = 0;
    std::size_t count = rows;
    if (!samples.empty()) {
        // The sampled keys, together in memory, narrow the search to the
        // rows between two of them: a look-up then reads a page or two of
        // the file rather than one at each step.
        const auto above = static_cast<std::size_t>(
            std::lower_bound(samples.begin(), samples.end(), key,
                             [](const std::string& sample, std::string_view wanted) { return sample < wanted; })
            - samples.begin());
        if (above == 0)
            return 0;
        first = (above - 1) * kSampleStride + 1;
        count = std::min(above * kSampleStride, rows) - first;
    }
    while (count > 0) {
        const std::size_t half = count / 2;
        if (keyAt(first + half) < key) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

void MappedPackedRows::countKinds() const
{
    // Keys are in byte order: the keys of each kind's prefix lie together,
    // and of the keys starting with a NUL byte only "\0" itself is a seen
    // row (see kindOf). Looked up rather than counted row by row, which would
    // read every row.
    auto between = [this](std::string_view from, std::string_view to) {
        const std::size_t first = lowerBound(from);
        const std::size_t end = lowerBound(to);
        return end > first ? end - first : 0;
    };
    using namespace std::string_view_literals;
    counts[static_cast<int>(Kind::Alphabet)] = between("\0a"sv, "\0b"sv);
    counts[static_cast<int>(Kind::Unseen)] = between("\0u"sv, "\0v"sv);
    const std::size_t nulKeys = between("\0"sv, "\x01"sv);
    const bool bareNul = nulKeys > 0 && keyAt(lowerBound("\0"sv)) == "\0"sv;
    counts[static_cast<int>(Kind::Seen)] = rows - nulKeys + (bareNul ? 1 : 0);
}

bool MappedPackedRows::find(const std::string& key, uint64_t& payload) const
{
    const std::string_view wanted(key);
    const std::size_t at = lowerBound(wanted);
    const char* stored;
    std::size_t size;
    return at < rows && rowAt(at, stored, size, payload) && std::string_view(stored, size) == wanted;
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
    std::call_once(counted, [this] { countKinds(); });
    return counts[static_cast<int>(kind)];
}

bool MappedPackedRows::orderedRow(std::size_t row, Kind& kind, const char*& key, std::size_t& size,
                                  uint64_t& payload) const
{
    if (row >= rows || !rowAt(row, key, size, payload))
        return false;
    std::size_t prefix = 0;
    if (!kindOf(key, size, kind, prefix))
        return false;
    key += prefix;
    size -= prefix;
    return true;
}

void MappedPackedRows::forEachRow(Kind kind, const CompactTransitions::RowVisit& visit) const
{
    for (std::size_t row = 0; row < rows; ++row) {
        const char* key;
        std::size_t size;
        uint64_t payload;
        Kind rowKind;
        std::size_t prefix;
        if (rowAt(row, key, size, payload) && kindOf(key, size, rowKind, prefix) && rowKind == kind)
            visit(key + prefix, size - prefix, payload);
    }
}
