#include "ValueCache.h"

#include <utility>

namespace {

// What one entry costs beyond its bytes: the node, the strings, the bucket.
const std::size_t kEntryOverhead = 96;

}  // namespace

ValueCache::ValueCache(std::size_t entriesPerGeneration, std::size_t bytesPerGeneration)
    : maxEntries(entriesPerGeneration)
    , maxBytes(bytesPerGeneration)
{
}

bool ValueCache::find(const std::string& key, bool& found, std::string& value)
{
    auto it = recent.find(key);
    if (it != recent.end()) {
        found = it->second.found;
        value = it->second.value;
        return true;
    }
    it = older.find(key);
    if (it == older.end()) {
        return false;
    }
    found = it->second.found;
    value = it->second.value;
    Entry entry = std::move(it->second);
    older.erase(it);
    insert(key, std::move(entry));
    return true;
}

void ValueCache::add(const std::string& key, bool found, const char* value, std::size_t size)
{
    Entry entry;
    entry.found = found;
    if (found) {
        entry.value.assign(value, size);
    }
    insert(key, std::move(entry));
}

void ValueCache::insert(const std::string& key, Entry entry)
{
    const std::size_t bytes = key.size() + entry.value.size() + kEntryOverhead;
    if (bytes > maxBytes) {
        return;
    }
    if (recent.size() >= maxEntries || recentBytes + bytes > maxBytes) {
        older = std::move(recent);
        recent = Generation();
        recentBytes = 0;
    }
    recentBytes += bytes;
    recent[key] = std::move(entry);
}
