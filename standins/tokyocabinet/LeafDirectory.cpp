/*
 * Indexes the leaves of a B+ tree file by their first keys and answers look-ups from that index.
 * layoutOf() takes the sizes, counts and byte order from an open database; read() walks the file's
 * records in order with them, notes where each non-empty leaf lies and sorts the leaves by key;
 * get() then finds one leaf by binary search and scans its rows. The walk is strict: a record that
 * does not parse, or a record count that differs, gives no directory at all. Once built, the
 * directory does not change, and its descriptor remains the database's.
 */
#include "LeafDirectory.h"

#include <tchdb.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The hash database's record marks and the largest record header.
const unsigned char kRecordMark = 0xc8;
const unsigned char kFreeBlockMark = 0xb0;
// The longest header accepted below is 26 bytes: 20 of fixed fields with 8-byte offsets, 1 for a
// key size up to 64 and 5 for a value size of 32 bits.
const std::size_t kLargestHeader = 32;
// How much of the file one read brings while walking it.
const std::size_t kWalkReadSize = 1 << 20;
// Leaves up to this size are read on the stack.
const std::size_t kStackLeaf = 16 << 10;

// A fixed-size number of the file: Tokyo Cabinet writes them in the byte
// order it was built for (Debian's: big-endian), told apart at open.
std::uint64_t fixedNumber(const unsigned char* bytes, int count, bool bigEndian)
{
    // The bytes 00 00 01 00 give 256 read as big-endian and 65536 read as little-endian.
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[bigEndian ? i : count - 1 - i];
    return value;
}

// Tokyo Cabinet's variable-length number: seven bits a byte, lowest first,
// a byte of a number that goes on stored as -(bits) - 1. False when it runs
// past `end` or is too long.
bool readNumber(const unsigned char*& at, const unsigned char* end, std::uint64_t& number)
{
    // 300 is 44 + 2 * 128, stored as the bytes -45 and 2: the negative byte gives 44 and raises
    // base to 128, and the byte 2 adds 256 and ends the number. Ten bytes are enough for 64 bits.
    // `at` moves on even when the read fails.
    number = 0;
    std::uint64_t base = 1;
    for (int i = 0; i < 10 && at < end; ++i) {
        const signed char byte = static_cast<signed char>(*at++);
        if (byte >= 0) {
            number += static_cast<std::uint64_t>(byte) * base;
            return true;
        }
        number += base * static_cast<std::uint64_t>(-(byte + 1));
        base <<= 7;
    }
    return false;
}

// Tokyo Cabinet's lexical order: bytes unsigned, then the shorter first.
int compareKeys(const char* a, std::size_t aSize, const char* b, std::size_t bSize)
{
    // Must order keys just as tccmplexical does: the sort in read(), the binary search and the
    // early stop in get() all rest on it.
    const int bytes = std::memcmp(a, b, std::min(aSize, bSize));
    if (bytes != 0)
        return bytes;
    return aSize < bSize ? -1 : aSize > bSize ? 1 : 0;
}

// pread() may bring less than asked, so it is repeated until size is reached; the end of the file
// before that is a failure. It leaves the descriptor's own position alone, so look-ups and Tokyo
// Cabinet can share the descriptor.
bool readFully(int descriptor, char* into, std::size_t size, std::uint64_t at)
{
    while (size > 0) {
        const ssize_t got = pread(descriptor, into, size, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= static_cast<std::size_t>(got);
        at += static_cast<std::uint64_t>(got);
    }
    return true;
}

// A part of the file read ahead while walking it in order.
class Window
{
public:
    Window(int descriptor_, std::uint64_t fileSize_)
        : descriptor(descriptor_)
        , fileSize(fileSize_)
    {
    }

    // The bytes [at, at + size), or null when they cannot be read.
    const unsigned char* bytes(std::uint64_t at, std::size_t size)
    {
        // The pointer handed out lasts until the next call, which may refill or move the buffer.
        if (at >= start && at + size <= start + held)
            return reinterpret_cast<const unsigned char*>(buffer.data()) + (at - start);
        if (at + size > fileSize)
            return nullptr;
        // Reads at least 1 MiB ahead, more for a larger record, and less where the file ends
        // sooner.
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(std::max(size, kWalkReadSize), fileSize - at));
        buffer.resize(want);
        if (!readFully(descriptor, &buffer[0], want, at)) {
            // The old bytes may be partly overwritten by now, so none of them may be served again.
            held = 0;
            return nullptr;
        }
        start = at;
        held = want;
        return reinterpret_cast<const unsigned char*>(buffer.data());
    }

private:
    int descriptor;
    std::uint64_t fileSize;
    std::string buffer;
    std::uint64_t start = 0;
    std::size_t held = 0;
};

}  // namespace

LeafDirectory::Layout LeafDirectory::layoutOf(TCBDB* database)
{
    Layout layout;
    // A database open for writing is refused as well: its leaves could move or change after the
    // walk.
    if (!database || !database->open || database->wmode || !database->hdb)
        return layout;
    const TCHDB* const hash = database->hdb;
    layout.descriptor = hash->fd;
    layout.firstRecord = hash->frec;
    layout.fileSize = hash->fsiz;
    layout.wideOffsets = hash->ba64 != nullptr;
    layout.leaves = database->lnum;
    layout.nodes = database->nnum;
    layout.records = database->rnum;
    // The header's file size (at 56) in either byte order.
    const int kFileSizeAt = 56;
    unsigned char size[8];
    bool known = false;
    if (layout.descriptor >= 0
        && readFully(layout.descriptor, reinterpret_cast<char*>(size), sizeof(size), kFileSizeAt)) {
        const bool big = fixedNumber(size, 8, true) == layout.fileSize;
        const bool little = fixedNumber(size, 8, false) == layout.fileSize;
        // Exactly one reading must match. A size whose bytes read the same both ways fits both and
        // leaves the order unknown, so the file is not used.
        known = big != little;
        layout.bigEndian = big;
    }
    struct stat info;
    const bool compressed = (database->opts & (BDBTDEFLATE | BDBTBZIP | BDBTTCBS | BDBTEXCODEC)) != 0
        || hash->zmode || hash->enc || hash->dec;
    // compareKeys() stands in for tccmplexical alone, and values are read as they lie in the file,
    // so another order or a codec rules the file out. A file shorter than its header says is
    // refused too.
    layout.usable = known && !compressed && database->cmp == tccmplexical && layout.descriptor >= 0
        && fstat(layout.descriptor, &info) == 0 && static_cast<std::uint64_t>(info.st_size) >= layout.fileSize
        && layout.firstRecord <= layout.fileSize;
    return layout;
}

std::unique_ptr<LeafDirectory> LeafDirectory::read(const Layout& layout, KeyVisit visit, void* context,
                                                   const std::atomic<bool>& stop)
{
    if (!layout.usable)
        return nullptr;
    std::unique_ptr<LeafDirectory> directory(new LeafDirectory);
    // Borrowed, not duplicated: the directory may be used only while the database stays open.
    directory->descriptor = layout.descriptor;
    Window file(layout.descriptor, layout.fileSize);
    std::uint64_t leaves = 0;
    std::uint64_t nodes = 0;
    std::uint64_t records = 0;
    const std::size_t offsetSize = layout.wideOffsets ? 8 : 4;
    std::uint64_t at = layout.firstRecord;
    while (at < layout.fileSize) {
        if (stop.load(std::memory_order_relaxed))
            return nullptr;
        const std::size_t headerSize =
            static_cast<std::size_t>(std::min<std::uint64_t>(kLargestHeader, layout.fileSize - at));
        const unsigned char* header = headerSize >= 5 ? file.bytes(at, headerSize) : nullptr;
        if (!header)
            return nullptr;
        if (header[0] == kFreeBlockMark) {
            const std::uint32_t size = fixedNumber(header + 1, 4, layout.bigEndian);
            // The size counts the mark and the size field themselves. A size of 0 would keep the
            // walk on this block for ever.
            if (size < 5)
                return nullptr;
            at += size;
            continue;
        }
        // The mark, one byte passed over, two offsets and the padding size: 12 bytes with 4-byte
        // offsets, 20 with 8-byte ones. The offsets are not followed, as the walk meets records in
        // file order.
        const std::size_t fixed = 2 + 2 * offsetSize + 2;
        if (header[0] != kRecordMark || headerSize < fixed + 2)
            return nullptr;
        const std::uint32_t padding = fixedNumber(header + 2 + 2 * offsetSize, 2, layout.bigEndian);
        const unsigned char* cursor = header + fixed;
        std::uint64_t keySize = 0;
        std::uint64_t valueSize = 0;
        if (!readNumber(cursor, header + headerSize, keySize) || !readNumber(cursor, header + headerSize, valueSize))
            return nullptr;
        const std::size_t bodyAt = static_cast<std::size_t>(cursor - header);
        if (keySize == 0 || keySize > 64 || valueSize > 0xffffffffu)
            return nullptr;
        // With 4-byte offsets, a 1-byte key, a 200-byte value and 40 bytes of padding, the header
        // takes 12 + 1 + 2 = 15 bytes and the next record starts 15 + 1 + 200 + 40 = 256 bytes on.
        const std::uint64_t recordSize = bodyAt + keySize + valueSize + padding;
        if (recordSize > layout.fileSize - at)
            return nullptr;
        // This may refill the window and leave header and cursor dangling, which is why bodyAt was
        // worked out first.
        const unsigned char* body = file.bytes(at + bodyAt, static_cast<std::size_t>(keySize + valueSize));
        if (!body)
            return nullptr;
        const unsigned char* value = body + keySize;
        if (body[0] == '#') {
            // Inner nodes are only counted; the sorted first keys do their work in get().
            ++nodes;
        } else {
            // A leaf, named by its number in hexadecimal.
            for (std::uint64_t i = 0; i < keySize; ++i) {
                const unsigned char c = body[i];
                if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                    return nullptr;
            }
            ++leaves;
            const unsigned char* const end = value + valueSize;
            const unsigned char* rows = value;
            std::uint64_t previous = 0;
            std::uint64_t next = 0;
            if (!readNumber(rows, end, previous) || !readNumber(rows, end, next))
                return nullptr;
            bool first = true;
            // A row starts with three numbers of at least one byte each. One or two bytes left
            // over end the loop and fail the check after it.
            while (end - rows >= 3) {
                std::uint64_t size = 0;
                std::uint64_t size2 = 0;
                std::uint64_t more = 0;
                // Each duplicate needs at least a byte for its own length, so `more` can be
                // weighed against the bytes left before any duplicate is read.
                if (!readNumber(rows, end, size) || !readNumber(rows, end, size2) || !readNumber(rows, end, more)
                    || size + size2 + more > static_cast<std::uint64_t>(end - rows))
                    return nullptr;
                const char* const rowKey = reinterpret_cast<const char*>(rows);
                // Only the first row's key is kept. A leaf without rows gets no entry, as it can
                // answer no look-up.
                if (first) {
                    if (size > 0xffffffffu || directory->firstKeys.size() + size > 0xffffffffu)
                        return nullptr;
                    Leaf leaf;
                    leaf.valueAt = at + bodyAt + keySize;
                    leaf.valueSize = static_cast<std::uint32_t>(valueSize);
                    leaf.firstKeyAt = static_cast<std::uint32_t>(directory->firstKeys.size());
                    leaf.firstKeySize = static_cast<std::uint32_t>(size);
                    directory->firstKeys.append(rowKey, static_cast<std::size_t>(size));
                    directory->leaves.push_back(leaf);
                    first = false;
                }
                visit(rowKey, static_cast<int>(size), context);
                rows += size + size2;
                // The tree counts values, not keys: a key with two duplicates adds 3 here but is
                // visited once.
                records += 1 + more;
                for (std::uint64_t i = 0; i < more; ++i) {
                    std::uint64_t duplicate = 0;
                    if (!readNumber(rows, end, duplicate) || duplicate > static_cast<std::uint64_t>(end - rows))
                        return nullptr;
                    rows += duplicate;
                }
            }
            if (rows != end)
                return nullptr;
        }
        at += recordSize;
    }
    // Every record of the tree was seen once. (A leaf or node left empty is
    // counted by the tree but has no record in the file.)
    if (leaves > layout.leaves || nodes > layout.nodes || records != layout.records)
        return nullptr;
    const std::string& keys = directory->firstKeys;
    // Leaves were met in file order, which need not be key order. Sorting moves just the entries;
    // firstKeys stays as it is, so their positions in it still hold.
    std::sort(directory->leaves.begin(), directory->leaves.end(), [&keys](const Leaf& a, const Leaf& b) {
        return compareKeys(&keys[a.firstKeyAt], a.firstKeySize, &keys[b.firstKeyAt], b.firstKeySize) < 0;
    });
    // Leaves hold disjoint ranges of keys: one first key in two leaves (a
    // key's duplicates across leaves) is not for this directory.
    for (std::size_t i = 1; i < directory->leaves.size(); ++i) {
        const Leaf& a = directory->leaves[i - 1];
        const Leaf& b = directory->leaves[i];
        if (compareKeys(&keys[a.firstKeyAt], a.firstKeySize, &keys[b.firstKeyAt], b.firstKeySize) == 0)
            return nullptr;
    }
    directory->leaves.shrink_to_fit();
    directory->firstKeys.shrink_to_fit();
    return directory;
}

void* LeafDirectory::get(const void* key, int keySize, int* valueSize, bool& failed) const
{
    failed = false;
    const char* const wanted = static_cast<const char*>(key);
    const std::size_t wantedSize = static_cast<std::size_t>(keySize);
    // The last leaf whose first key is not after the key.
    const auto after = std::upper_bound(leaves.begin(), leaves.end(), 0, [&](int, const Leaf& leaf) {
        // The 0 passed as the value is a dummy; the wanted key comes from the capture. With first
        // keys apple, kiwi and pear, lemon stops the search at pear, and the leaf before it,
        // kiwi's, is read.
        return compareKeys(wanted, wantedSize, &firstKeys[leaf.firstKeyAt], leaf.firstKeySize) < 0;
    });
    // The key sorts before the first leaf, or there are no leaves: a firm "absent", with failed
    // still false and nothing read.
    if (after == leaves.begin())
        return nullptr;
    const Leaf& leaf = *(after - 1);
    char onStack[kStackLeaf];
    std::unique_ptr<char[]> onHeap;
    char* bytes = onStack;
    // The nothrow form turns a lack of memory into `failed` instead of an exception.
    if (leaf.valueSize > sizeof(onStack)) {
        onHeap.reset(new (std::nothrow) char[leaf.valueSize]);
        bytes = onHeap.get();
    }
    if (!bytes || !readFully(descriptor, bytes, leaf.valueSize, leaf.valueAt)) {
        failed = true;
        return nullptr;
    }
    const unsigned char* rows = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* const end = rows + leaf.valueSize;
    std::uint64_t previous = 0;
    std::uint64_t next = 0;
    if (!readNumber(rows, end, previous) || !readNumber(rows, end, next)) {
        failed = true;
        return nullptr;
    }
    while (end - rows >= 3) {
        std::uint64_t size = 0;
        std::uint64_t size2 = 0;
        std::uint64_t more = 0;
        if (!readNumber(rows, end, size) || !readNumber(rows, end, size2) || !readNumber(rows, end, more)
            || size + size2 + more > static_cast<std::uint64_t>(end - rows)) {
            failed = true;
            return nullptr;
        }
        const int order = compareKeys(reinterpret_cast<const char*>(rows), static_cast<std::size_t>(size), wanted,
                                      wantedSize);
        if (order == 0) {
            // The extra byte holds the NUL and also keeps the request above zero for an empty
            // value. Duplicates after the first value are not looked at.
            char* copy = static_cast<char*>(std::malloc(static_cast<std::size_t>(size2) + 1));
            if (!copy) {
                failed = true;
                return nullptr;
            }
            std::memcpy(copy, rows + size, static_cast<std::size_t>(size2));
            copy[size2] = '\0';
            *valueSize = static_cast<int>(size2);
            return copy;
        }
        if (order > 0)
            return nullptr;  // rows are in key order
        rows += size + size2;
        for (std::uint64_t i = 0; i < more; ++i) {
            std::uint64_t duplicate = 0;
            if (!readNumber(rows, end, duplicate) || duplicate > static_cast<std::uint64_t>(end - rows)) {
                failed = true;
                return nullptr;
            }
            rows += duplicate;
        }
    }
    // The leaf's range covers the key, so no other leaf can hold it: absent, not failed.
    return nullptr;
}
