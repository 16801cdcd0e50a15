#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <tcutil.h>
#include <tcbdb.h>

// Reads every page of an open B+ tree database from its hash records, with
// bounds of its own, and tells whether Tokyo Cabinet may be let loose on it.
// Tokyo Cabinet trusts its pages: its descent keeps the nodes it passes in
// an array of 64, so a node that leads back to itself (or a path of more
// than 64 nodes) writes over the heap, and a page whose sizes do not add up
// makes it copy a negative length. Here every node reachable from the root
// is read once, on paths of at most 64 nodes, and every leaf of the tree
// and of the leaf chain is read once; each page must parse exactly as Tokyo
// Cabinet parses it, with no size below zero or past the page.
class StoreWalk
{
public:
    // Tokyo Cabinet's own numbers: node ids start above this one, and a
    // descent holds at most this many nodes.
    static constexpr uint64_t NodeIdBase = (1ull << 48) + 1;
    static constexpr int MaxLevels = 64;

    explicit StoreWalk(TCBDB* bdb);

    // Whether the tree and the leaf chain hold together; `why` says what
    // does not.
    bool check(std::string& why);

private:
    struct Leaf
    {
        uint64_t next = 0;
    };

    bool walkTree(std::string& why);
    bool walkChain(std::string& why);
    // Reads node `id` and appends its children (heir first).
    bool readNode(uint64_t id, std::vector<uint64_t>& children, std::string& why);
    // Reads leaf `id` once; later calls answer from what was read.
    bool readLeaf(uint64_t id, const Leaf*& leaf, std::string& why);
    // The page stored under `key`; false when there is none.
    bool readPage(const std::string& key, std::string& page);

    TCBDB* bdb;
    std::unordered_set<uint64_t> nodesSeen;
    std::unordered_set<uint64_t> leavesFromTree;
    std::unordered_map<uint64_t, Leaf> leaves;
};
