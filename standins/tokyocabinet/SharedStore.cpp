#include "SharedStore.h"

#include "EmbeddedImage.h"
#include "StoreOptions.h"

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unistd.h>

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

std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) {
        return "";
    }
    return resolved;
}

}  // namespace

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

    std::lock_guard<std::mutex> lock(tableMutex());
    auto& stores = openStores();
    auto it = stores.find(identity);
    if (it != stores.end()) {
        ++it->second->references;
        return it->second;
    }

    TCBDB* bdb = tcbdbnew();
    // Handles of several threads may share this database.
    tcbdbsetmutex(bdb);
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
    stores[identity] = store;
    return store;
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
    openStores().erase(store->identity);
    delete store;
}
