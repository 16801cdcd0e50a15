#include "CompactTransitions.h"

#include "DecimalText.h"

#include <cstring>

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
        if (key.size[p] && std::memcmp(stored, key.data[p], key.size[p]) != 0)
            return false;
        stored += key.size[p];
    }
    return true;
}

}  // namespace

// Keys to values: the keys end to end in one block, the places of a table
// of fixed size probed in turn, each with the key's hash, offset and value.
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
        places.assign(size, Place());
        mask = size - 1;
        for (const Row& row : rows) {
            const Pieces key{{keys.data() + row.offset}, {row.length}, 1};
            const uint64_t hash = hashOf(key);
            std::size_t at = hash & mask;
            while (places[at].offset != kEmpty)
                at = (at + 1) & mask;
            places[at].hash = static_cast<uint32_t>(hash >> 32);
            places[at].offset = row.offset;
            places[at].length = row.length;
            places[at].value = row.value;
        }
        count = rows.size();
        std::vector<Row>().swap(rows);
        keys.shrink_to_fit();
    }

    bool find(const Pieces& key, double& value) const
    {
        if (places.empty())
            return false;
        const uint64_t hash = hashOf(key);
        const uint32_t tag = static_cast<uint32_t>(hash >> 32);
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Place& place = places[at];
            if (place.offset == kEmpty)
                return false;
            if (place.hash == tag && equalTo(key, keys.data() + place.offset, place.length)) {
                value = place.value;
                return true;
            }
        }
    }

    std::size_t size() const { return count; }

private:
    static const uint32_t kEmpty = 0xFFFFFFFFu;

    struct Row
    {
        uint32_t offset;
        uint32_t length;
        double value;
    };

    struct Place
    {
        uint32_t hash = 0;
        uint32_t offset = kEmpty;
        uint32_t length = 0;
        double value = 0.0;
    };

    std::vector<Row> rows;
    std::string keys;
    std::vector<Place> places;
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
    const std::size_t split = lastCharacterStart(next.data(), next.size());
    const Pieces character{{next.data() + split}, {next.size() - split}, 1};
    if (character.size[0] == 0 || !alphabet->find(character, value))
        return missing;
    static const char nulByte = '\0';
    const Pieces context{{trigram.data(), &nulByte, next.data()}, {trigram.size(), 1, split}, 3};
    return unseen->find(context, value) ? value : missing;
}

}  // namespace CompactTransitions
