/*
 * Packs transition rows into one binary value, checks and reads such values back, and answers
 * look-ups from rows in memory. packAll() writes mark, count, rows and check sum; scanPacked()
 * walks that layout, and Table::addPacked() passes its rows to addPayload(), which sorts them by
 * key prefix into three maps. finish() must come after the last add and before the first look-up.
 * resolve() and Table::transition() apply one rule, the first through a callback per row, the
 * second on the maps, so a change to either must be made in both.
 */
#include "CompactTransitions.h"

#include "CompactKeyMap.h"
#include "DecimalText.h"

#include <xxhash.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace CompactTransitions {

const char kFormat[] = "compact";

std::size_t lastCharacterStart(const char* text, std::size_t size)
{
    // Steps back over continuation bytes (10xxxxxx). For "aé", bytes 61 C3 A9, it passes A9 and
    // stops at C3, giving 1. Empty text, or text of continuation bytes alone, gives 0.
    std::size_t i = size;
    while (i > 0) {
        --i;
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return i;
    }
    return 0;
}

std::string markerKey()
{
    // The length is given because the key starts with a NUL byte, at which a plain C string would
    // end.
    return std::string("\0format", 7);
}

std::string packedRowsKey()
{
    return std::string("\0packed", 7);
}

std::string packedFileKey()
{
    return std::string("\0packed file", 12);
}

std::string packedRowsPath(const std::string& tablePath)
{
    // "a.tcb" gives "a.packed", while "a.db" keeps its ending and gives "a.db.packed".
    const std::string extension = ".tcb";
    if (tablePath.size() >= extension.size()
        && tablePath.compare(tablePath.size() - extension.size(), extension.size(), extension) == 0)
        return tablePath.substr(0, tablePath.size() - extension.size()) + ".packed";
    return tablePath + ".packed";
}

namespace {

// An array without a closing NUL, so that sizeof is the 4 bytes written and kHeadSize comes to 8.
const char kPackMark[] = {'Z', 'C', 'T', '1'};
// The form that lists where its rows start.
const char kListedMark[] = {'Z', 'C', 'T', '2'};
const std::size_t kHeadSize = sizeof kPackMark + 4;
// The least a row takes: its key's length and its value.
const std::size_t kLeastRow = 4 + 8;
// A tie of the current form starts so.
const char kTiePrefix[] = "xxh3:";

void appendNumber(std::string& out, uint64_t number, std::size_t bytes)
{
    // Lowest byte first whatever the machine's own order, as numberAt() reads it back.
    for (std::size_t i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
}

uint64_t numberAt(const char* at, std::size_t bytes)
{
    uint64_t number = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        number |= uint64_t(static_cast<unsigned char>(at[i])) << (8 * i);
    return number;
}

uint64_t checksum(const char* data, std::size_t size)
{
    // The hash of the key maps serves here too, so changing KeyPieces::hash() would make packed
    // values already stored fail their check.
    const KeyPieces whole{{data}, {size}, 1};
    return whole.hash();
}

// Two bytes without a closing NUL: strings are built from them with an explicit length of 2.
// addPayload() tells the kinds apart by the second byte.
const char kAlphabetPrefix[] = {'\0', 'a'};
const char kUnseenPrefix[] = {'\0', 'u'};

uint64_t payloadOf(double value)
{
    uint64_t payload;
    std::memcpy(&payload, &value, sizeof payload);
    return payload;
}

}  // namespace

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
    // For the follower "bcd" of "abc", the character is "d" and the prefix "bc", so the shared
    // row's key is "\0u", "abc", a NUL byte, then "bc".
    const std::size_t split = lastCharacterStart(next.data(), next.size());
    const std::string character = next.substr(split);
    // The alphabet row counts only by being there: its value is overwritten by the shared row's
    // below.
    if (character.empty() || !row(std::string(kAlphabetPrefix, 2) + character, value))
        return missing;
    if (!row(std::string(kUnseenPrefix, 2) + trigram + std::string(1, '\0') + next.substr(0, split), value))
        return missing;
    return value;
}

Table::Table()
    : seen(new CompactKeyMap)
    , unseen(new CompactKeyMap)
    , alphabet(new CompactKeyMap)
{
}

// Defined here, where CompactKeyMap is complete: the header only declares it, and unique_ptr needs
// the whole type to delete it.
Table::~Table() = default;

namespace {

std::string packAll(const std::vector<std::pair<std::string, std::string>>& rows, bool listed)
{
    std::string packed(listed ? kListedMark : kPackMark, sizeof kPackMark);
    appendNumber(packed, rows.size(), 4);
    const std::size_t listStart = packed.size();
    // Room for the list is taken before any row is added, so that the starts already count it. Two
    // rows with keys of 4 bytes start at 8 + 8 = 16 and at 32; the check sum lies at 48, and the
    // value is 56 bytes long.
    if (listed)
        packed.resize(packed.size() + 4 * rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        if (listed) {
            // The size before the row is appended is the row's start. The entry is reached by
            // index, since appending may move the string's memory.
            for (std::size_t b = 0; b < 4; ++b)
                packed[listStart + 4 * i + b] = static_cast<char>((packed.size() >> (8 * b)) & 0xFF);
        }
        appendNumber(packed, row.first.size(), 4);
        packed += row.first;
        appendNumber(packed, payloadOf(DecimalText::parse(row.second.data(), row.second.size())), 8);
    }
    appendNumber(packed, checksum(packed.data(), packed.size()), 8);
    return packed;
}

}  // namespace

std::string packRows(const std::vector<std::pair<std::string, std::string>>& rows)
{
    return packAll(rows, false);
}

std::string packRowsListed(const std::vector<std::pair<std::string, std::string>>& rows)
{
    return packAll(rows, true);
}

std::string packedFileTie(const char* packed, std::size_t size)
{
    return packedFileTie(size, XXH3_64bits(packed, size));
}

std::string packedFileTie(std::size_t size, uint64_t hash)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s%zu:%016llx", kTiePrefix, size, static_cast<unsigned long long>(hash));
    return text;
}

bool currentTie(const std::string& tie)
{
    // A tie shorter than the prefix compares unequal. Ties of the earlier form start with a digit
    // of the size, so the two forms can't be confused.
    return tie.compare(0, sizeof kTiePrefix - 1, kTiePrefix) == 0;
}

bool tiedTo(const char* packed, std::size_t size, const std::string& tie)
{
    return tie == (currentTie(tie) ? packedFileTie(packed, size) : earlierPackedFileTie(packed, size));
}

std::string earlierPackedFileTie(const char* packed, std::size_t size)
{
    // Four lanes of eight bytes a step: a mapped file of a megabyte is
    // checked in a fraction of a millisecond.
    const uint64_t kPrime = 0x9E3779B97F4A7C15ull;
    // The constants, the shifts and the order of the steps are part of the stored form: changing
    // any of them would make ties already written stop matching.
    uint64_t lanes[4] = {size, kPrime, ~uint64_t(size), 1};
    std::size_t at = 0;
    for (; size - at >= 32; at += 32) {
        for (int lane = 0; lane < 4; ++lane) {
            uint64_t word;
            std::memcpy(&word, packed + at + 8 * lane, sizeof word);
            lanes[lane] = (lanes[lane] ^ word) * kPrime;
            lanes[lane] ^= lanes[lane] >> 29;
        }
    }
    uint64_t hash = 0;
    for (uint64_t lane : lanes)
        hash = (hash ^ lane) * kPrime;
    // The bytes left after the last whole step of 32 go in one at a time: of 70 bytes, the last 6.
    for (; at < size; ++at)
        hash = (hash ^ static_cast<unsigned char>(packed[at])) * kPrime;
    hash ^= hash >> 32;
    char text[48];
    std::snprintf(text, sizeof text, "%zu:%016llx", size, static_cast<unsigned long long>(hash));
    return text;
}

bool scanPacked(const char* packed, std::size_t size, bool checkSum, const PackedVisit& visit)
{
    if (!packed || size < kHeadSize + 8)
        return false;
    std::size_t count = 0;
    std::size_t listStart = 0;
    const bool listed = packedRowList(packed, size, count, listStart);
    // A value with the listed mark whose list does not fit also comes here, and is refused because
    // its mark is not kPackMark.
    if (!listed) {
        if (std::memcmp(packed, kPackMark, sizeof kPackMark) != 0)
            return false;
        count = static_cast<std::size_t>(numberAt(packed + sizeof kPackMark, 4));
    }
    const std::size_t body = size - 8;
    if (checkSum && checksum(packed, body) != numberAt(packed + body, 8))
        return false;
    std::size_t at = listed ? listStart + 4 * count : kHeadSize;
    // Keys come in ascending order, as the store holds them: each once.
    std::string_view previous;
    for (uint64_t row = 0; row < count; ++row) {
        const std::size_t start = at;
        // `at` never passes `body`, so these differences can't wrap below zero. The key's size is
        // compared with what is left rather than added to `at`, so that a huge size can't overflow
        // the sum.
        if (body - at < 4)
            return false;
        if (listed && packedListedStart(packed, listStart, row) != start)
            return false;
        const std::size_t keySize = static_cast<std::size_t>(numberAt(packed + at, 4));
        at += 4;
        if (body - at < 8 || body - at - 8 < keySize)
            return false;
        const char* const key = packed + at;
        const std::string_view current(key, keySize);
        // Strictly less, so that a repeated key is refused as well as one out of order. Bytes
        // compare as unsigned.
        if (row > 0 && !(previous < current))
            return false;
        previous = current;
        at += keySize;
        visit(start, key, keySize, numberAt(packed + at, 8));
        at += 8;
    }
    // The rows must end just where the check sum starts: bytes left between them make the value
    // damaged.
    return at == body;
}

std::size_t packedRowCount(const char* packed, std::size_t size)
{
    return packed && size >= sizeof kPackMark + 4 ? static_cast<std::size_t>(numberAt(packed + sizeof kPackMark, 4)) : 0;
}

void packedRowAt(const char* packed, std::size_t rowStart, const char*& key, std::size_t& keySize, uint64_t& payload)
{
    keySize = static_cast<std::size_t>(numberAt(packed + rowStart, 4));
    key = packed + rowStart + 4;
    payload = numberAt(key + keySize, 8);
}

bool packedRowList(const char* packed, std::size_t size, std::size_t& count, std::size_t& listStart)
{
    if (!packed || size < kHeadSize + 8 || std::memcmp(packed, kListedMark, sizeof kListedMark) != 0)
        return false;
    const uint64_t rows = numberAt(packed + sizeof kListedMark, 4);
    // The list and the rows it lists before the check sum.
    if (rows > (size - kHeadSize - 8) / (4 + kLeastRow))
        return false;
    count = static_cast<std::size_t>(rows);
    listStart = kHeadSize;
    return true;
}

uint32_t packedListedStart(const char* packed, std::size_t listStart, std::size_t row)
{
    return static_cast<uint32_t>(numberAt(packed + listStart + 4 * row, 4));
}

bool packedRowWithin(const char* packed, std::size_t rowStart, std::size_t rowEnd, const char*& key,
                     std::size_t& keySize, uint64_t& payload)
{
    if (rowEnd < rowStart || rowEnd - rowStart < kLeastRow)
        return false;
    keySize = static_cast<std::size_t>(numberAt(packed + rowStart, 4));
    // The key must fill the row exactly: a row from 16 to 32 has to give 32 - 16 - 12 = 4. The
    // least size is checked first, so the subtraction can't wrap.
    if (keySize != rowEnd - rowStart - kLeastRow)
        return false;
    key = packed + rowStart + 4;
    payload = numberAt(key + keySize, 8);
    return true;
}

std::size_t packedBodySize(std::size_t size)
{
    return size >= kHeadSize + 8 ? size - 8 : 0;
}

bool Table::addPacked(const char* packed, std::size_t size)
{
    // Payloads are already the values' bits, so no text is parsed here. finish() is still to be
    // called afterwards.
    return scanPacked(packed, size, true, [this](std::size_t, const char* key, std::size_t keySize, uint64_t payload) {
        addPayload(key, keySize, payload);
    });
}

void Table::add(const std::string& key, const std::string& value)
{
    add(key.data(), key.size(), value.data(), value.size());
}

void Table::add(const char* key, std::size_t keySize, const char* value, std::size_t valueSize)
{
    addPayload(key, keySize, payloadOf(DecimalText::parse(value, valueSize)));
}

void Table::addPayload(const char* key, std::size_t keySize, uint64_t payload)
{
    // The two prefix bytes are cut off, so the maps hold bare keys: a character, or a trigram, a
    // NUL byte and a prefix. Look-ups must build their keys in the same way.
    if (keySize >= 2 && key[0] == '\0') {
        if (key[1] == kAlphabetPrefix[1])
            alphabet->add(key + 2, keySize - 2, payload);
        else if (key[1] == kUnseenPrefix[1])
            unseen->add(key + 2, keySize - 2, payload);
        // The marker row, and rows of later forms, are no transitions.
        return;
    }
    seen->add(key, keySize, payload);
}

void Table::finish()
{
    // All three maps need laying out, since one transition may ask each of them.
    seen->finish();
    unseen->finish();
    alphabet->finish();
}

const CompactKeyMap& Table::map(Kind kind) const
{
    return kind == Kind::Seen ? *seen : kind == Kind::Unseen ? *unseen : *alphabet;
}

std::size_t Table::rowCount(Kind kind) const
{
    return map(kind).size();
}

void Table::forEachRow(Kind kind, const RowVisit& visit) const
{
    map(kind).forEach(visit);
}

double Table::transition(const std::string& trigram, const std::string& next, double missing) const
{
    const std::size_t nul = trigram.find('\0');
    if (nul != std::string::npos || next.find('\0') != std::string::npos) {
        // As resolve(): the key up to its first NUL byte, a seen row or none.
        const std::string key = (trigram + next).substr(0, nul != std::string::npos ? nul : trigram.size() + next.find('\0'));
        const KeyPieces whole{{key.data()}, {key.size()}, 1};
        uint64_t payload = 0;
        return seen->find(whole, payload) ? valueOf(payload) : missing;
    }
    // The pieces point into the two strings and hash as their joined bytes would, so they match
    // the key that was added whole.
    const KeyPieces key{{trigram.data(), next.data()}, {trigram.size(), next.size()}, 2};
    uint64_t payload = 0;
    if (seen->find(key, payload))
        return valueOf(payload);
    return unseenTransition(trigram, next, missing);
}

double Table::unseenTransition(const std::string& trigram, const std::string& next, double missing) const
{
    const std::size_t split = lastCharacterStart(next.data(), next.size());
    const KeyPieces character{{next.data() + split}, {next.size() - split}, 1};
    uint64_t payload = 0;
    // An empty follower has no last character, and an unknown character gives `missing` even when
    // the context has a shared row.
    if (character.size[0] == 0 || !alphabet->find(character, payload))
        return missing;
    static const char nulByte = '\0';
    const KeyPieces context{{trigram.data(), &nulByte, next.data()}, {trigram.size(), 1, split}, 3};
    return unseen->find(context, payload) ? valueOf(payload) : missing;
}

void Table::transitions(const std::vector<std::string>& trigrams, double missing, std::vector<double>& values) const
{
    values.assign(trigrams.size() > 1 ? trigrams.size() - 1 : 0, missing);
    // The hashes first, each place asked for ahead: the look-ups then wait
    // for memory together rather than one after another.
    // The shared row of the context is asked for too: many followers have
    // no row of their own.
    std::vector<uint64_t> hashes(values.size(), 0);
    // Marks the pairs without a NUL byte, whose hash was taken. The others get no prefetch and go
    // through transition() in the second loop.
    std::vector<char> plain(values.size(), 0);
    static const char nulByte = '\0';
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& trigram = trigrams[i];
        const std::string& next = trigrams[i + 1];
        if (trigram.find('\0') != std::string::npos || next.find('\0') != std::string::npos)
            continue;
        const KeyPieces key{{trigram.data(), next.data()}, {trigram.size(), next.size()}, 2};
        hashes[i] = key.hash();
        plain[i] = 1;
        seen->prefetch(hashes[i]);
        const std::size_t split = lastCharacterStart(next.data(), next.size());
        const KeyPieces context{{trigram.data(), &nulByte, next.data()}, {trigram.size(), 1, split}, 3};
        unseen->prefetch(context.hash());
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& trigram = trigrams[i];
        const std::string& next = trigrams[i + 1];
        if (!plain[i]) {
            values[i] = transition(trigram, next, missing);
            continue;
        }
        const KeyPieces key{{trigram.data(), next.data()}, {trigram.size(), next.size()}, 2};
        uint64_t payload = 0;
        // The hash from the first loop is used again, so the key's bytes are not hashed twice; the
        // context's hash was not kept and is taken anew when the seen row is not found.
        values[i] = seen->find(key, hashes[i], payload) ? valueOf(payload) : unseenTransition(trigram, next, missing);
    }
}

}  // namespace CompactTransitions
