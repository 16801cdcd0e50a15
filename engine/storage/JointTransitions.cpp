/*
 * Joins the rows of several tables into three shared hash maps, so that one look-up per key
 * answers for all of them. The constructor runs join() for seen, unseen and alphabet rows; join()
 * hands tables in key order to merge() and otherwise numbers the keys through a hash, and both lay
 * out the values alike. A payload holds a table mask and the start of the key's run of 16-bit
 * numbers, which index valueTable. transitions() follows that path from key to value, and needs a
 * completed join, as an unfinished one leaves no maps.
 */
#include "JointTransitions.h"

#include "CompactKeyMap.h"
#include "JointKeyMap.h"
#include "CompactTransitions.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace {

// A distinct key of the joined tables: which tables hold it, and where
// its values start.
struct Key
{
    std::string_view text;
    uint64_t hash;
    uint32_t mask;
    uint32_t start;
};

// A joint place's payload: the tables holding its key, and where their
// values start.
const unsigned kStartBits = 24;

uint32_t maskOf(uint32_t payload)
{
    // With mask 5 (tables 0 and 2) and start 100 the payload is 5 * 2^24 + 100 = 83886180; the
    // shift gives back 5, the low 24 bits 100. Eight bits are left for the mask.
    return payload >> kStartBits;
}

uint32_t startOf(uint32_t payload)
{
    return payload & ((1u << kStartBits) - 1u);
}

// Where table t's value lies among those of a key held by the tables of
// `mask`: they are stored in table order.
uint32_t rankIn(uint32_t mask, uint32_t t)
{
    // For mask 13 (tables 0, 2 and 3) and t = 3, the bits below t are 13 & 7 = 5, so two values
    // come before it.
    return static_cast<uint32_t>(__builtin_popcount(mask & ((1u << t) - 1u)));
}

uint64_t bitsOf(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

// The distinct values of the joined tables by their bits, numbered as they
// come, for as long as they are being joined.
class ValueNumbers
{
public:
    explicit ValueNumbers(std::vector<double>& table_)
        : table(table_)
        , slots(1024, kFree)
    {
    }

    // The number of the value of these bits; false when it would be the
    // 65,537th distinct one.
    bool numberOf(uint64_t bits, uint16_t& number)
    {
        // At most half the slots are in use, so a probe ends at a free one: 1,024 slots serve 512
        // values, and the next call doubles them.
        if (2 * (table.size() + 1) > slots.size())
            grow();
        const std::size_t mask = slots.size() - 1;
        for (std::size_t at = placeOf(bits) & mask;; at = (at + 1) & mask) {
            const uint32_t known = slots[at];
            if (known == kFree) {
                if (table.size() > 0xFFFF)
                    return false;
                slots[at] = static_cast<uint32_t>(table.size());
                number = static_cast<uint16_t>(table.size());
                table.push_back(CompactTransitions::valueOf(bits));
                return true;
            }
            // Comparing bits rather than doubles keeps 0.0 and -0.0 apart and lets a NaN match
            // itself.
            if (bitsOf(table[known]) == bits) {
                number = static_cast<uint16_t>(known);
                return true;
            }
        }
    }

private:
    static constexpr uint32_t kFree = ~0u;

    // The low bits of a product depend only on the low bits of the factor, which are zero in many
    // doubles, such as 0.5; the shift drops them before the caller masks.
    static std::size_t placeOf(uint64_t bits) { return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 20); }

    void grow()
    {
        slots.assign(slots.size() * 2, kFree);
        const std::size_t mask = slots.size() - 1;
        for (uint32_t number = 0; number < table.size(); ++number) {
            std::size_t at = placeOf(bitsOf(table[number])) & mask;
            while (slots[at] != kFree)
                at = (at + 1) & mask;
            slots[at] = number;
        }
    }

    std::vector<double>& table;
    std::vector<uint32_t> slots;
};

JointTransitions::JointTransitions(const std::vector<const CompactTransitions::Rows*>& tables_,
                                   const std::atomic<bool>& abandon)
    : tables(tables_.size())
{
    using CompactTransitions::Kind;
    if (tables > kMostTables)
        throw std::invalid_argument("too many tables to join");
    // One numbering serves the seen and unseen joins, so a value found in both is stored once and
    // the 16-bit limit covers them together.
    ValueNumbers numbers(valueTable);
    done = join(tables_, Kind::Seen, seen, &seenValues, numbers, abandon)
        && join(tables_, Kind::Unseen, unseen, &unseenValues, numbers, abandon)
        && join(tables_, Kind::Alphabet, alphabet, nullptr, numbers, abandon) && !abandon.load();
    if (!done) {
        seen.reset();
        unseen.reset();
        alphabet.reset();
        // Swapping with an empty vector releases the memory, which clear() would not.
        std::vector<uint16_t>().swap(seenValues);
        std::vector<uint16_t>().swap(unseenValues);
        std::vector<double>().swap(valueTable);
    }
}

JointTransitions::~JointTransitions() = default;

// Walks all tables at once by key, one cursor each. Table 0 with keys a, c and table 1 with b, c
// give a (mask 1, start 0), b (mask 2, start 1) and c (mask 3, start 2), with four values. Rows
// must be in key order with no key twice in a table, or a key could be inserted twice.
bool JointTransitions::merge(const std::vector<const CompactTransitions::Rows*>& maps, CompactTransitions::Kind kind,
                             std::unique_ptr<JointKeyMap>& joined, std::vector<uint16_t>* into,
                             ValueNumbers& numbers, const std::atomic<bool>& abandon)
{
    struct Cursor
    {
        const CompactTransitions::Rows* rows;
        std::size_t next;
        bool more;
        std::string_view key;
        uint64_t payload;

        void advance(CompactTransitions::Kind wanted)
        {
            const std::size_t end = rows->orderedRows();
            more = false;
            while (next < end) {
                CompactTransitions::Kind rowKind;
                const char* text;
                std::size_t size;
                if (rows->orderedRow(next++, rowKind, text, size, payload) && rowKind == wanted) {
                    key = std::string_view(text, size);
                    more = true;
                    return;
                }
            }
        }
    };
    // Twice over the tables: first to count the distinct keys and values,
    // then to place them.
    std::size_t distinct = 0;
    std::size_t values = 0;
    for (int pass = 0; pass < 2; ++pass) {
        if (abandon.load())
            return false;
        if (pass == 1) {
            // Each key has at least one value, so the last start is at most values - 1 and fits 24
            // bits.
            if (into && values > (std::size_t(1) << kStartBits))
                return false;
            joined.reset(new JointKeyMap(distinct));
            if (into) {
                into->clear();
                into->reserve(values);
            }
        }
        std::vector<Cursor> cursors;
        for (const CompactTransitions::Rows* rows : maps) {
            cursors.push_back(Cursor{rows, 0, false, {}, 0});
            cursors.back().advance(kind);
        }
        for (std::size_t step = 1;; ++step) {
            if ((step & 0xFFF) == 0 && abandon.load())
                return false;
            // The least key of the tables' next rows, and the tables at it.
            const std::string_view* least = nullptr;
            for (const Cursor& cursor : cursors) {
                if (cursor.more && (!least || cursor.key < *least))
                    least = &cursor.key;
            }
            if (!least)
                break;
            // Copied because `least` points into a cursor that advance() overwrites below. The
            // bytes behind the view must outlast that advance: insert() still reads them.
            const std::string_view key = *least;
            uint32_t mask = 0;
            const uint32_t start = into ? static_cast<uint32_t>(into->size()) : 0;
            for (uint32_t t = 0; t < cursors.size(); ++t) {
                Cursor& cursor = cursors[t];
                if (!cursor.more || cursor.key != key)
                    continue;
                mask |= 1u << t;
                if (pass == 0)
                    ++values;
                else if (into) {
                    uint16_t number = 0;
                    if (!numbers.numberOf(cursor.payload, number))
                        return false;
                    into->push_back(number);
                }
                cursor.advance(kind);
            }
            if (pass == 0)
                ++distinct;
            else
                joined->insert(key.data(), key.size(), (mask << kStartBits) | start);
        }
    }
    joined->finish();
    return true;
}

// Builds one joined map; false when abandoned, or when there are more values than a payload's
// start or a 16-bit number can address. `into` is null for the kind whose payload is only a mask.
// On false, `joined` and `into` may be partly filled; the constructor clears them.
bool JointTransitions::join(const std::vector<const CompactTransitions::Rows*>& maps, CompactTransitions::Kind kind,
                            std::unique_ptr<JointKeyMap>& joined, std::vector<uint16_t>* into,
                            ValueNumbers& valueNumbers, const std::atomic<bool>& abandon)
{
    if (abandon.load())
        return false;
    bool ordered = !maps.empty();
    for (const CompactTransitions::Rows* map : maps)
        ordered = ordered && map->inKeyOrder();
    if (ordered)
        return merge(maps, kind, joined, into, valueNumbers, abandon);
    // Each distinct key gets a number, found through a hash of its own;
    // the keys stay where the tables hold them.
    std::size_t total = 0;
    for (const CompactTransitions::Rows* map : maps)
        total += map->rowCount(kind);
    std::size_t slotCount = 16;
    // Keeps the load at 70% or less, so probing ends: 100 rows need 7 * slotCount >= 1,000, giving
    // 256 slots, since 128 reaches only 896. Keys shared by tables make the real load lower.
    while (slotCount * 7 < total * 10)
        slotCount <<= 1;
    const std::size_t slotMask = slotCount - 1;
    const uint32_t kFree = ~0u;
    std::vector<uint32_t> slots(slotCount, kFree);
    std::vector<Key> keys;
    keys.reserve(total);
    // The number of each row, in the order forEach gives them.
    std::vector<std::vector<uint32_t>> numbers(maps.size());
    for (uint32_t t = 0; t < maps.size(); ++t) {
        if (abandon.load())
            return false;
        std::vector<uint32_t>& numbered = numbers[t];
        numbered.reserve(maps[t]->rowCount(kind));
        maps[t]->forEachRow(kind, [&](const char* key, std::size_t size, uint64_t) {
            const KeyPieces pieces{{key}, {size}, 1};
            const uint64_t hash = pieces.hash();
            std::size_t at = hash & slotMask;
            for (;; at = (at + 1) & slotMask) {
                const uint32_t number = slots[at];
                if (number == kFree) {
                    slots[at] = static_cast<uint32_t>(keys.size());
                    keys.push_back(Key{std::string_view(key, size), hash, 0, 0});
                    break;
                }
                const Key& known = keys[number];
                if (known.hash == hash && known.text == std::string_view(key, size))
                    break;
            }
            const uint32_t number = slots[at];
            keys[number].mask |= 1u << t;
            numbered.push_back(number);
        });
    }
    std::vector<uint32_t>().swap(slots);
    if (abandon.load())
        return false;
    // Each key's values lie together, in table order.
    uint32_t next = 0;
    for (Key& key : keys) {
        key.start = next;
        next += static_cast<uint32_t>(__builtin_popcount(key.mask));
    }
    if (into && next > (1u << kStartBits))
        return false;
    if (into) {
        into->assign(next, 0);
        bool allNumbered = true;
        for (uint32_t t = 0; t < maps.size(); ++t) {
            const std::vector<uint32_t>& numbered = numbers[t];
            std::size_t row = 0;
            // Matches rows to their numbers by position, so forEachRow() must give the same order
            // as in the first walk.
            maps[t]->forEachRow(kind, [&](const char*, std::size_t, uint64_t payload) {
                const Key& key = keys[numbered[row++]];
                uint16_t number = 0;
                // The callback returns nothing that could stop the walk: after a failure the
                // remaining rows just write 0, and the join is given up below.
                allNumbered = allNumbered && valueNumbers.numberOf(payload, number);
                (*into)[key.start + rankIn(key.mask, t)] = number;
            });
        }
        if (!allNumbered)
            return false;
    }
    std::vector<std::vector<uint32_t>>().swap(numbers);
    if (abandon.load())
        return false;
    joined.reset(new JointKeyMap(keys.size()));
    for (const Key& key : keys)
        joined->insert(key.text.data(), key.text.size(), (key.mask << kStartBits) | (into ? key.start : 0));
    joined->finish();
    return true;
}

// Fills values[t][i] with table t's value for trigrams i and i + 1, or `missing`. False, with
// `values` untouched, means a trigram holds a NUL, which the context keys use as their separator.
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
    // Per thread, so that concurrent calls do not share them and their capacity is reused between
    // calls.
    static thread_local std::vector<uint64_t> hashes;
    static thread_local std::vector<std::size_t> splits;
    hashes.resize(2 * pairs);
    splits.resize(pairs);
    for (std::size_t i = 0; i < pairs; ++i) {
        const std::string& trigram = trigrams[i];
        const std::string& next = trigrams[i + 1];
        // The joined keys were hashed as one piece, so the hash must not depend on how the pieces
        // are cut.
        const KeyPieces key{{trigram.data(), next.data()}, {trigram.size(), next.size()}, 2};
        hashes[2 * i] = key.hash();
        seen->prefetch(hashes[2 * i]);
        splits[i] = CompactTransitions::lastCharacterStart(next.data(), next.size());
        // For "abc" then "bcd" the seen key is "abcbcd"; with split 2 the context is "abc", a NUL
        // and "bc", leaving "d" for the alphabet.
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
        uint32_t payload = 0;
        const KeyPieces key{{trigram.data(), next.data()}, {trigram.size(), next.size()}, 2};
        if (seen->find(key, hashes[2 * i], payload)) {
            answered = maskOf(payload);
            const uint16_t* row = seenValues.data() + startOf(payload);
            // k moves only at tables that hold the key, which gives the same position as rankIn()
            // without counting bits.
            for (uint32_t t = 0, k = 0; t < tables; ++t) {
                if (answered & (1u << t))
                    values[t][i] = valueTable[row[k++]];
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
        // Alphabet payloads carry only the mask: a table that does not know the character keeps
        // `missing` even if it has the context.
        rest &= maskOf(payload);
        if (!rest)
            continue;
        const KeyPieces context{{trigram.data(), &nulByte, next.data()}, {trigram.size(), 1, split}, 3};
        if (!unseen->find(context, hashes[2 * i + 1], payload))
            continue;
        const uint32_t holding = maskOf(payload);
        const uint16_t* row = unseenValues.data() + startOf(payload);
        for (uint32_t t = 0; t < tables; ++t) {
            // The row has a value for each table holding the context, also those already answered,
            // so the rank is taken in `holding`: with holding 7 and rest 4, table 2 reads the
            // third value.
            if (rest & holding & (1u << t))
                values[t][i] = valueTable[row[rankIn(holding, t)]];
        }
    }
    return true;
}
