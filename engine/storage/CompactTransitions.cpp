#include "CompactTransitions.h"

#include "DecimalText.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace CompactTransitions {

const char kFormat[] = "compact";

std::string markerKey()
{
    return std::string("\0format", 7);
}

namespace {

const char kAlphabetPrefix[] = {'\0', 'a'};
const char kUnseenPrefix[] = {'\0', 'u'};

// Where the last UTF-8 sequence of the text starts (its last lead byte), as
// the trainer splits a follower into prefix and character.
std::size_t lastCharacterStart(const char* text, std::size_t size)
{
    std::size_t i = size;
    while (i > 0) {
        --i;
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return i;
    }
    return 0;
}

// A key given as up to three pieces, so that look-ups build no string.
struct Pieces
{
    const char* data[3];
    std::size_t size[3];
    std::size_t count;

    std::size_t total() const
    {
        std::size_t sum = 0;
        for (std::size_t i = 0; i < count; ++i)
            sum += size[i];
        return sum;
    }
};

uint64_t hashOf(const Pieces& key)
{
    // FNV-1a, 64 bits.
    uint64_t hash = 1469598103934665603ull;
    for (std::size_t p = 0; p < key.count; ++p) {
        for (std::size_t i = 0; i < key.size[p]; ++i) {
            hash ^= static_cast<unsigned char>(key.data[p][i]);
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

bool equalTo(const Pieces& key, const char* stored, std::size_t storedSize)
{
    if (key.total() != storedSize)
        return false;
    for (std::size_t p = 0; p < key.count; ++p) {
        // Pieces are a few bytes: compared in place rather than by a call.
        for (std::size_t i = 0; i < key.size[p]; ++i) {
            if (stored[i] != key.data[p][i])
                return false;
        }
        stored += key.size[p];
    }
    return true;
}

}  // namespace

// Keys to values: open addressing over places of 32 bytes, each with the
// key's hash, its bytes (keys longer than a place holds lie in one block
// beside, the place giving where) and its value, so that most look-ups
// touch one cache line.
class Table::KeyMap
{
public:
    void add(const std::string& key, double value)
    {
        rows.push_back(Row{static_cast<uint32_t>(keys.size()), static_cast<uint32_t>(key.size()), value});
        keys += key;
    }

    void finish()
    {
        std::size_t size = 16;
        while (size * 7 < rows.size() * 10)
            size <<= 1;
        places.make(size);
        mask = size - 1;
        std::string longKeys;
        for (const Row& row : rows) {
            const char* const bytes = keys.data() + row.offset;
            const Pieces key{{bytes}, {row.length}, 1};
            const uint64_t hash = hashOf(key);
            std::size_t at = hash & mask;
            while (places[at].length != kEmpty)
                at = (at + 1) & mask;
            Place& place = places[at];
            place.hash = static_cast<uint32_t>(hash >> 32);
            place.value = row.value;
            if (row.length <= kInline) {
                place.length = static_cast<uint8_t>(row.length);
                std::memcpy(place.key, bytes, row.length);
            } else {
                place.length = kLong;
                const uint32_t where[2] = {static_cast<uint32_t>(longKeys.size()), row.length};
                std::memcpy(place.key, where, sizeof where);
                longKeys.append(bytes, row.length);
            }
        }
        count = rows.size();
        std::vector<Row>().swap(rows);
        keys.swap(longKeys);
        keys.shrink_to_fit();
    }

    // Brings the key's first place towards the cache.
    void prefetch(uint64_t hash) const
    {
        if (!places.empty())
            __builtin_prefetch(&places[hash & mask]);
    }

    bool find(const Pieces& key, double& value) const { return find(key, hashOf(key), value); }

    bool find(const Pieces& key, uint64_t hash, double& value) const
    {
        if (places.empty())
            return false;
        const uint32_t tag = static_cast<uint32_t>(hash >> 32);
        const std::size_t size = key.total();
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Place& place = places[at];
            if (place.length == kEmpty)
                return false;
            if (place.hash != tag)
                continue;
            if (place.length == kLong) {
                uint32_t where[2];
                std::memcpy(where, place.key, sizeof where);
                if (where[1] == size && equalTo(key, keys.data() + where[0], size)) {
                    value = place.value;
                    return true;
                }
            } else if (place.length == size && equalTo(key, place.key, size)) {
                value = place.value;
                return true;
            }
        }
    }

    std::size_t size() const { return count; }

private:
    static const uint8_t kEmpty = 0xFF;
    static const uint8_t kLong = 0xFE;
    static const std::size_t kInline = 19;

    struct Row
    {
        uint32_t offset;
        uint32_t length;
        double value;
    };

    struct alignas(32) Place
    {
        uint32_t hash = 0;
        uint8_t length = kEmpty;
        char key[kInline] = {};
        double value = 0.0;
    };
    static_assert(sizeof(Place) == 32, "a place is half a cache line");

    std::vector<Row> rows;
    std::string keys;
    // The places in memory of their own: large tables ask for huge pages,
    // so that a look-up seldom misses the address translation cache too.
    class Places
    {
    public:
        Places() = default;
        Places(const Places&) = delete;
        Places& operator=(const Places&) = delete;
        ~Places() { std::free(first); }

        void make(std::size_t size)
        {
            std::free(first);
            first = nullptr;
            count = 0;
            const std::size_t kHugePage = std::size_t(2) << 20;
            std::size_t bytes = size * sizeof(Place);
            const bool huge = bytes >= kHugePage;
            if (huge)
                bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
            void* memory = nullptr;
            if (posix_memalign(&memory, huge ? kHugePage : alignof(Place), bytes) != 0)
                throw std::bad_alloc();
            if (huge)
                madvise(memory, bytes, MADV_HUGEPAGE);
            first = static_cast<Place*>(memory);
            std::uninitialized_fill_n(first, size, Place());
            count = size;
        }

        bool empty() const { return count == 0; }
        Place& operator[](std::size_t at) { return first[at]; }
        const Place& operator[](std::size_t at) const { return first[at]; }

    private:
        Place* first = nullptr;
        std::size_t count = 0;
    };

    Places places;
    std::size_t mask = 0;
    std::size_t count = 0;
};

double resolve(const RowLookUp& row, const std::string& trigram, const std::string& next, double missing)
{
    double value = 0.0;
    const std::string key = trigram + next;
    // A key holding a NUL byte is looked up up to it, as full tables are
    // read (as a C string); no follower of the rules holds one.
    const std::size_t nul = key.find('\0');
    if (nul != std::string::npos)
        return row(key.substr(0, nul), value) ? value : missing;
    if (row(key, value))
        return value;
    const std::size_t split = lastCharacterStart(next.data(), next.size());
    const std::string character = next.substr(split);
    if (character.empty() || !row(std::string(kAlphabetPrefix, 2) + character, value))
        return missing;
    if (!row(std::string(kUnseenPrefix, 2) + trigram + std::string(1, '\0') + next.substr(0, split), value))
        return missing;
    return value;
}

Table::Table()
    : seen(new KeyMap)
    , unseen(new KeyMap)
    , alphabet(new KeyMap)
{
}

Table::~Table() = default;

void Table::add(const std::string& key, const std::string& value)
{
    if (key.size() >= 2 && key[0] == '\0') {
        if (key[1] == kAlphabetPrefix[1])
            alphabet->add(key.substr(2), DecimalText::parse(value));
        else if (key[1] == kUnseenPrefix[1])
            unseen->add(key.substr(2), DecimalText::parse(value));
        // The marker row, and rows of later forms, are no transitions.
        return;
    }
    seen->add(key, DecimalText::parse(value));
}

void Table::finish()
{
    seen->finish();
    unseen->finish();
    alphabet->finish();
}

std::size_t Table::size() const
{
    return seen->size() + unseen->size() + alphabet->size();
}

double Table::transition(const std::string& trigram, const std::string& next, double missing) const
{
    double value = 0.0;
    const std::size_t nul = trigram.find('\0');
    if (nul != std::string::npos || next.find('\0') != std::string::npos) {
        // As resolve(): the key up to its first NUL byte, a seen row or none.
        const std::string key = (trigram + next).substr(0, nul != std::string::npos ? nul : trigram.size() + next.find('\0'));
        const Pieces whole{{key.data()}, {key.size()}, 1};
        return seen->find(whole, value) ? value : missing;
    }
    const Pieces key{{trigram.data(), next.data()}, {trigram.size(), next.size()}, 2};
    if (seen->find(key, value))
        return value;
    return unseenTransition(trigram, next, missing);
}

double Table::unseenTransition(const std::string& trigram, const std::string& next, double missing) const
{
    double value = 0.0;
    const std::size_t split = lastCharacterStart(next.data(), next.size());
    const Pieces character{{next.data() + split}, {next.size() - split}, 1};
    if (character.size[0] == 0 || !alphabet->find(character, value))
        return missing;
    static const char nulByte = '\0';
    const Pieces context{{trigram.data(), &nulByte, next.data()}, {trigram.size(), 1, split}, 3};
    return unseen->find(context, value) ? value : missing;
}

void Table::transitions(const std::vector<std::string>& trigrams, double missing, std::vector<double>& values) const
{
    values.assign(trigrams.size() > 1 ? trigrams.size() - 1 : 0, missing);
    // The hashes first, each place asked for ahead: the look-ups then wait
    // for memory together rather than one after another.
    // The shared row of the context is asked for too: many followers have
    // no row of their own.
    std::vector<uint64_t> hashes(values.size(), 0);
    std::vector<char> plain(values.size(), 0);
    static const char nulByte = '\0';
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& trigram = trigrams[i];
        const std::string& next = trigrams[i + 1];
        if (trigram.find('\0') != std::string::npos || next.find('\0') != std::string::npos)
            continue;
        const Pieces key{{trigram.data(), next.data()}, {trigram.size(), next.size()}, 2};
        hashes[i] = hashOf(key);
        plain[i] = 1;
        seen->prefetch(hashes[i]);
        const std::size_t split = lastCharacterStart(next.data(), next.size());
        const Pieces context{{trigram.data(), &nulByte, next.data()}, {trigram.size(), 1, split}, 3};
        unseen->prefetch(hashOf(context));
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& trigram = trigrams[i];
        const std::string& next = trigrams[i + 1];
        if (!plain[i]) {
            values[i] = transition(trigram, next, missing);
            continue;
        }
        const Pieces key{{trigram.data(), next.data()}, {trigram.size(), next.size()}, 2};
        double value = 0.0;
        values[i] = seen->find(key, hashes[i], value) ? value : unseenTransition(trigram, next, missing);
    }
}

}  // namespace CompactTransitions
