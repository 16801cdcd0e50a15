#include "StoreWalk.h"

#include <tchdb.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Tokyo Cabinet's variable-length numbers: seven bits a byte, low bits
// first; a byte with its top bit set holds the complement of its seven bits
// and more bytes follow. Tokyo Cabinet reads them without a bound, into an
// int or a 64-bit number; here a number must end inside the page and stay
// within `limit`, so that it reads the same either way.
bool readNumber(const unsigned char*& at, const unsigned char* end, uint64_t limit, uint64_t& value)
{
    value = 0;
    uint64_t base = 1;
    for (;;) {
        if (at >= end)
            return false;
        const unsigned char byte = *at++;
        const bool last = byte < 0x80;
        const uint64_t digit = last ? byte : static_cast<unsigned char>(~byte) & 0x7f;
        if (digit != 0) {
            if (base > limit || digit > (limit - value) / base)
                return false;
            value += digit * base;
        }
        if (last)
            return true;
        // Past the widest number the digits must all be naught.
        if (base <= limit)
            base <<= 7;
    }
}

bool readSize(const unsigned char*& at, const unsigned char* end, uint64_t& value)
{
    return readNumber(at, end, INT_MAX, value);
}

bool readId(const unsigned char*& at, const unsigned char* end, uint64_t& value)
{
    return readNumber(at, end, static_cast<uint64_t>(LLONG_MAX), value);
}

std::string hex(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string nodeName(uint64_t id)
{
    return "node #" + hex(id - StoreWalk::NodeIdBase);
}

std::string leafName(uint64_t id)
{
    return "leaf " + hex(id);
}

bool refuse(std::string& why, const std::string& text)
{
    why = text;
    return false;
}

}  // namespace

StoreWalk::StoreWalk(TCBDB* bdb)
    : bdb(bdb)
{
}

bool StoreWalk::check(std::string& why)
{
    if (!walkTree(why) || !walkChain(why))
        return false;
    // The last leaf is where a backward walk starts.
    const Leaf* last = nullptr;
    if (bdb->last == 0 || bdb->last >= NodeIdBase)
        return refuse(why, "last leaf " + hex(bdb->last) + " is no leaf");
    if (!readLeaf(bdb->last, last, why))
        return false;
    leaves.clear();
    return true;
}

bool StoreWalk::walkTree(std::string& why)
{
    struct Step
    {
        uint64_t id;
        int level;
    };
    std::vector<Step> pending{{bdb->root, 1}};
    std::vector<uint64_t> children;
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        if (step.id == 0)
            return refuse(why, "a page refers to page 0");
        if (step.id < NodeIdBase) {
            if (!leavesFromTree.insert(step.id).second)
                return refuse(why, leafName(step.id) + " is reached twice from the root");
            const Leaf* leaf = nullptr;
            if (!readLeaf(step.id, leaf, why))
                return false;
            continue;
        }
        if (step.id == NodeIdBase)
            return refuse(why, "a page refers to page " + hex(step.id));
        if (step.level > MaxLevels)
            return refuse(why, "more than " + std::to_string(MaxLevels) + " levels of nodes below the root");
        if (!nodesSeen.insert(step.id).second)
            return refuse(why, nodeName(step.id) + " is reached twice from the root (a cycle)");
        children.clear();
        if (!readNode(step.id, children, why))
            return false;
        for (uint64_t child : children)
            pending.push_back({child, step.level + 1});
    }
    return true;
}

bool StoreWalk::walkChain(std::string& why)
{
    std::unordered_set<uint64_t> chained;
    uint64_t id = bdb->first;
    while (id != 0) {
        if (id >= NodeIdBase)
            return refuse(why, "the leaf chain leads to " + nodeName(id));
        if (!chained.insert(id).second)
            return refuse(why, "the leaf chain comes back to " + leafName(id) + " (a cycle)");
        const Leaf* leaf = nullptr;
        if (!readLeaf(id, leaf, why))
            return false;
        id = leaf->next;
    }
    return true;
}

bool StoreWalk::readNode(uint64_t id, std::vector<uint64_t>& children, std::string& why)
{
    std::string page;
    if (!readPage("#" + hex(id - NodeIdBase), page))
        return refuse(why, nodeName(id) + " is missing");
    const auto* at = reinterpret_cast<const unsigned char*>(page.data());
    const unsigned char* const end = at + page.size();
    const auto damaged = [&] { return refuse(why, nodeName(id) + " does not parse"); };
    uint64_t heir = 0;
    if (page.empty() || !readId(at, end, heir))
        return damaged();
    children.push_back(heir);
    // As Tokyo Cabinet reads it: entries while two bytes are left, and then
    // nothing left over.
    while (end - at >= 2) {
        uint64_t child = 0;
        uint64_t keySize = 0;
        if (!readId(at, end, child) || !readSize(at, end, keySize)
            || keySize > static_cast<uint64_t>(end - at))
            return damaged();
        at += keySize;
        children.push_back(child);
    }
    if (at != end)
        return damaged();
    return true;
}

bool StoreWalk::readLeaf(uint64_t id, const Leaf*& found, std::string& why)
{
    const auto known = leaves.find(id);
    if (known != leaves.end()) {
        found = &known->second;
        return true;
    }
    std::string page;
    if (!readPage(hex(id), page))
        return refuse(why, leafName(id) + " is missing");
    const auto* at = reinterpret_cast<const unsigned char*>(page.data());
    const unsigned char* const end = at + page.size();
    const auto damaged = [&] { return refuse(why, leafName(id) + " does not parse"); };
    Leaf leaf;
    uint64_t previous = 0;
    if (page.empty() || !readId(at, end, previous) || !readId(at, end, leaf.next))
        return damaged();
    // Records while three bytes are left: key size, value size and the
    // count of further values, then the key, the value and those values.
    while (end - at >= 3) {
        uint64_t keySize = 0;
        uint64_t valueSize = 0;
        uint64_t more = 0;
        if (!readSize(at, end, keySize) || !readSize(at, end, valueSize) || !readSize(at, end, more)
            || keySize + valueSize + more > static_cast<uint64_t>(end - at))
            return damaged();
        at += keySize + valueSize;
        // Tokyo Cabinet stops at the page's end even with values to come.
        while (more-- > 0 && at < end) {
            uint64_t size = 0;
            if (!readSize(at, end, size) || size > static_cast<uint64_t>(end - at))
                return damaged();
            at += size;
        }
    }
    if (at != end)
        return damaged();
    found = &leaves.emplace(id, std::move(leaf)).first->second;
    return true;
}

bool StoreWalk::readPage(const std::string& key, std::string& page)
{
    int size = 0;
    void* value = tchdbget(bdb->hdb, key.data(), static_cast<int>(key.size()), &size);
    if (!value)
        return false;
    page.assign(static_cast<const char*>(value), static_cast<std::size_t>(size < 0 ? 0 : size));
    std::free(value);
    return true;
}
