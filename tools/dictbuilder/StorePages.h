#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The pages of a finished B+ tree store file (.tcb or .zel, not an .epub),
// read and rewritten through Tokyo Cabinet's hash layer: tests make damaged
// stores with it. Node ids start above NodeIdBase; leaf ids are below it.
// Pages are written as given, so that any shape can be made; the file's
// head stays sound. The file is written when the object closes.
class StorePages
{
public:
    static const uint64_t NodeIdBase;

    explicit StorePages(const std::string& path);
    ~StorePages();

    StorePages(const StorePages&) = delete;
    StorePages& operator=(const StorePages&) = delete;

    bool isOpen() const { return bdb != nullptr; }
    const std::string& error() const { return errorText; }

    uint64_t root() const;
    uint64_t firstLeaf() const;

    // The bytes of a page; empty when it is missing.
    std::string page(uint64_t id) const;
    bool setPage(uint64_t id, const std::string& bytes);
    // Makes `id` the root (written in the file's meta data when closed).
    void setRoot(uint64_t id);
    bool close();

    // Tokyo Cabinet's variable-length number.
    static std::string number(uint64_t value);
    // A node page: the heir, then children after their first keys.
    static std::string node(uint64_t heir, const std::vector<std::pair<uint64_t, std::string>>& children = {});
    // A leaf page: its neighbours, then records (key, value).
    static std::string leaf(uint64_t previous, uint64_t next,
                            const std::vector<std::pair<std::string, std::string>>& records);
    // A leaf page of records whose sizes are as given, not as the bytes are.
    static std::string leafWithSizes(uint64_t previous, uint64_t next, int64_t keySize, int64_t valueSize,
                                     const std::string& bytes);

private:
    void* bdb = nullptr;
    std::string errorText;
};
