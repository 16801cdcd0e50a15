#include "JointTransitions.h"

#include "CompactKeyMap.h"
#include "CompactTransitions.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace {

struct Row
{
    std::string_view key;
    uint32_t table;
    uint64_t payload;
};

double valueOf(uint64_t payload)
{
    double value;
    std::memcpy(&value, &payload, sizeof value);
    return value;
}

uint32_t maskOf(uint64_t payload)
{
    return static_cast<uint32_t>(payload >> 32);
}

uint32_t startOf(uint64_t payload)
{
    return static_cast<uint32_t>(payload);
}

// Where table t's value lies among those of a key held by the tables of
// `mask`: they are stored in table order.
uint32_t rankIn(uint32_t mask, uint32_t t)
{
    return static_cast<uint32_t>(__builtin_popcount(mask & ((1u << t) - 1u)));
}

}  // namespace

JointTransitions::JointTransitions(const std::vector<const CompactTransitions::Table*>& tables_,
                                   const std::atomic<bool>& abandon)
    : tables(tables_.size())
    , seen(new CompactKeyMap)
    , unseen(new CompactKeyMap)
    , alphabet(new CompactKeyMap)
{
    if (tables > kMostTables)
        throw std::invalid_argument("too many tables to join");
    std::vector<const CompactKeyMap*> seenMaps, unseenMaps, alphabets;
    for (const CompactTransitions::Table* table : tables_) {
        seenMaps.push_back(table->seen.get());
        unseenMaps.push_back(table->unseen.get());
        alphabets.push_back(table->alphabet.get());
    }
    join(seenMaps, *seen, &seenValues, abandon);
    join(unseenMaps, *unseen, &unseenValues, abandon);
    join(alphabets, *alphabet, nullptr, abandon);
    done = !abandon.load();
}

JointTransitions::~JointTransitions() = default;

void JointTransitions::join(const std::vector<const CompactKeyMap*>& maps, CompactKeyMap& joined,
                            std::vector<double>* into, const std::atomic<bool>& abandon)
{
    if (abandon.load())
        return;
    std::vector<Row> rows;
    std::size_t total = 0;
    for (const CompactKeyMap* map : maps)
        total += map->size();
    rows.reserve(total);
    for (uint32_t t = 0; t < maps.size(); ++t) {
        maps[t]->forEach([&](const char* key, std::size_t size, uint64_t payload) {
            rows.push_back(Row{std::string_view(key, size), t, payload});
        });
    }
    if (abandon.load())
        return;
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.key != b.key ? a.key < b.key : a.table < b.table;
    });
    if (into)
        into->reserve(rows.size());
    for (std::size_t first = 0; first < rows.size();) {
        if ((first & 0xFFFF) == 0 && abandon.load())
            return;
        std::size_t end = first;
        uint32_t mask = 0;
        const uint32_t start = into ? static_cast<uint32_t>(into->size()) : 0;
        for (; end < rows.size() && rows[end].key == rows[first].key; ++end) {
            mask |= 1u << rows[end].table;
            if (into)
                into->push_back(valueOf(rows[end].payload));
        }
        joined.add(rows[first].key.data(), rows[first].key.size(), (uint64_t(mask) << 32) | start);
        first = end;
    }
    if (into)
        into->shrink_to_fit();
    joined.finish();
}

bool JointTransitions::transitions(const std::vector<std::string>& trigrams, double missing,
                                   std::vector<std::vector<double>>& values) const
{
    for (const std::string& trigram : trigrams) {
        if (trigram.find('\0') != std::string::npos)
            return false;
    }
    const std::size_t pairs = trigrams.size() > 1 ? trigrams.size() - 1 : 0;
    values.resize(tables);
    for (std::vector<double>& table : values)
        table.assign(pairs, missing);
    if (pairs == 0)
        return true;

    // The hashes first, each place asked for ahead: the look-ups then wait
    // for memory together rather than one after another.
    static const char nulByte = '\0';
    std::vector<uint64_t> hashes(2 * pairs);
    std::vector<std::size_t> splits(pairs);
    for (std::size_t i = 0; i < pairs; ++i) {
        const std::string& trigram = trigrams[i];
        const std::string& next = trigrams[i + 1];
        const KeyPieces key{{trigram.data(), next.data()}, {trigram.size(), next.size()}, 2};
        hashes[2 * i] = key.hash();
        seen->prefetch(hashes[2 * i]);
        splits[i] = CompactTransitions::lastCharacterStart(next.data(), next.size());
        const KeyPieces context{{trigram.data(), &nulByte, next.data()}, {trigram.size(), 1, splits[i]}, 3};
        hashes[2 * i + 1] = context.hash();
        unseen->prefetch(hashes[2 * i + 1]);
    }

    const uint32_t all = tables == 32 ? ~0u : (1u << tables) - 1u;
    for (std::size_t i = 0; i < pairs; ++i) {
        const std::string& trigram = trigrams[i];
        const std::string& next = trigrams[i + 1];
        // Tables holding the follower answer with its own row.
        uint32_t answered = 0;
        uint64_t payload = 0;
        const KeyPieces key{{trigram.data(), next.data()}, {trigram.size(), next.size()}, 2};
        if (seen->find(key, hashes[2 * i], payload)) {
            answered = maskOf(payload);
            const double* row = seenValues.data() + startOf(payload);
            for (uint32_t t = 0, k = 0; t < tables; ++t) {
                if (answered & (1u << t))
                    values[t][i] = row[k++];
            }
        }
        // The others with their shared row of the context, when they know
        // the follower's last character.
        uint32_t rest = all & ~answered;
        const std::size_t split = splits[i];
        if (!rest || split == next.size())
            continue;
        const KeyPieces character{{next.data() + split}, {next.size() - split}, 1};
        if (!alphabet->find(character, payload))
            continue;
        rest &= maskOf(payload);
        if (!rest)
            continue;
        const KeyPieces context{{trigram.data(), &nulByte, next.data()}, {trigram.size(), 1, split}, 3};
        if (!unseen->find(context, hashes[2 * i + 1], payload))
            continue;
        const uint32_t holding = maskOf(payload);
        const double* row = unseenValues.data() + startOf(payload);
        for (uint32_t t = 0; t < tables; ++t) {
            if (rest & holding & (1u << t))
                values[t][i] = row[rankIn(holding, t)];
        }
    }
    return true;
}
