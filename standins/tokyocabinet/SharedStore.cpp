#include "SharedStore.h"

#include "EmbeddedImage.h"
#include "StoreOptions.h"
#include "ValueCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <mutex>

namespace {

std::mutex& tableMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, SharedStore*>& openStores()
{
    static std::map<std::string, SharedStore*> stores;
    return stores;
}

// Values kept per reading database: enough for the pairs of trigrams that
// recur in one language's texts, little for a dictionary's records.
const std::size_t kCachedEntries = 8192;
const std::size_t kCachedBytes = 1 << 20;


std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) {
        return "";
    }
    return resolved;
}

}  // namespace

bool SharedStore::FileSignature::of(const std::string& path, FileSignature& signature)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        return false;
    }
    signature.device = info.st_dev;
    signature.inode = info.st_ino;
    signature.size = info.st_size;
    signature.modifiedSeconds = info.st_mtim.tv_sec;
    signature.modifiedNanoseconds = info.st_mtim.tv_nsec;
    signature.changedSeconds = info.st_ctim.tv_sec;
    signature.changedNanoseconds = info.st_ctim.tv_nsec;
    return true;
}

bool SharedStore::FileSignature::operator==(const FileSignature& other) const
{
    return device == other.device && inode == other.inode && size == other.size
        && modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds
        && changedSeconds == other.changedSeconds && changedNanoseconds == other.changedNanoseconds;
}

// Open stores without a handle, least recently released first. They are
// closed when the process ends, so nothing is left open or unaccounted for.
std::list<SharedStore*>& SharedStore::idleStores()
{
    struct IdleStores
    {
        std::list<SharedStore*> stores;

        ~IdleStores()
        {
            for (SharedStore* store : stores) {
                delete store;
            }
        }
    };
    static IdleStores idle;
    return idle.stores;
}

SharedStore::~SharedStore()
{
    if (bdb) {
        tcbdbclose(bdb);
        tcbdbdel(bdb);
    }
}

SharedStore* SharedStore::acquire(const std::string& name, long long imageOffset)
{
    const StoreOptions options = StoreOptions::parse(name);
    if (options.file.empty()) {
        return nullptr;
    }

    std::string resolved = realPath(options.file);
    std::string identity;
    if (imageOffset >= 0) {
        if (resolved.empty()) {
            return nullptr;
        }
        identity = "image:" + std::to_string(imageOffset) + ":" + resolved;
    } else {
        // A file that does not exist yet (a writer creating it) has no real
        // path; it cannot be open elsewhere in this process either.
        identity = "file:" + (resolved.empty() ? options.file : resolved);
    }
    const std::string optionText = name.substr(options.file.size());
    // Taken before the open: a file replaced in between is seen as changed
    // next time, never the other way round.
    FileSignature signature;
    const bool signed_ = !resolved.empty() && FileSignature::of(resolved, signature);

    std::lock_guard<std::mutex> lock(tableMutex());
    auto& stores = openStores();
    auto it = stores.find(identity);
    if (it != stores.end()) {
        SharedStore* store = it->second;
        if (store->references > 0) {
            ++store->references;
            return store;
        }
        idleStores().remove(store);
        if (!options.writer && signed_ && store->optionText == optionText && store->signature == signature) {
            store->references = 1;
            return store;
        }
        // Changed since, or wanted otherwise: open it afresh.
        stores.erase(it);
        delete store;
    }

    TCBDB* bdb = tcbdbnew();
    options.applyTo(bdb);
    bool opened = false;
    if (imageOffset >= 0) {
        const std::string copy = EmbeddedImage::copyToTemporaryFile(options.file, imageOffset);
        if (!copy.empty()) {
            opened = tcbdbopen(bdb, copy.c_str(), options.openMode);
            // The open descriptor keeps the data; nothing is left behind.
            unlink(copy.c_str());
        }
    } else {
        opened = tcbdbopen(bdb, options.file.c_str(), options.openMode);
    }
    if (!opened) {
        tcbdbdel(bdb);
        return nullptr;
    }

    SharedStore* store = new SharedStore;
    store->bdb = bdb;
    store->identity = identity;
    store->references = 1;
    store->keepable = !options.writer && signed_;
    store->optionText = optionText;
    store->signature = signature;
    if (!options.writer) {
        store->values.reset(new ValueCache(kCachedEntries, kCachedBytes));
    }
    stores[identity] = store;
    return store;
}

void* SharedStore::get(const void* key, int keySize, int* valueSize)
{
    std::lock_guard<std::mutex> lock(access);
    if (!values) {
        return tcbdbget(bdb, key, keySize, valueSize);
    }
    const std::string name(static_cast<const char*>(key), static_cast<size_t>(keySize));
    bool found = false;
    std::string value;
    if (values->find(name, found, value)) {
        if (!found) {
            return nullptr;
        }
        char* copy = static_cast<char*>(std::malloc(value.size() + 1));
        if (copy) {
            std::memcpy(copy, value.data(), value.size());
            copy[value.size()] = '\0';
            *valueSize = static_cast<int>(value.size());
        }
        return copy;
    }
    int size = 0;
    void* result = tcbdbget(bdb, key, keySize, &size);
    if (result) {
        values->add(name, true, static_cast<const char*>(result), static_cast<size_t>(size));
        *valueSize = size;
    } else if (tcbdbecode(bdb) == TCENOREC) {
        // Only a key known to be absent; a failed read is tried again.
        values->add(name, false, nullptr, 0);
    }
    return result;
}

void SharedStore::release(SharedStore* store)
{
    if (!store) {
        return;
    }
    std::lock_guard<std::mutex> lock(tableMutex());
    if (--store->references > 0) {
        return;
    }
    if (store->keepable) {
        auto& idle = idleStores();
        idle.push_back(store);
        while (idle.size() > idleCapacity) {
            SharedStore* oldest = idle.front();
            idle.pop_front();
            openStores().erase(oldest->identity);
            delete oldest;
        }
        return;
    }
    openStores().erase(store->identity);
    delete store;
}
