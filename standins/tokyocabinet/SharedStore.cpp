#include "SharedStore.h"

#include "EmbeddedImage.h"
#include "FatalTrap.h"
#include "StoreOptions.h"
#include "ValueCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Never destroyed: a handle released by another library's clean-up at exit,
// after this module's own, still finds the table.
std::mutex& tableMutex()
{
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}

std::map<std::string, SharedStore*>& openStores()
{
    static auto* const stores = new std::map<std::string, SharedStore*>;
    return *stores;
}

// Values kept per reading database: enough for a dictionary's recurring
// look-ups and missing keys.
const std::size_t kCachedPlaces = 2048;
const std::size_t kCachedBytes = 256 << 10;

// What names an existing file: its device and inode; empty when it is not
// there.
std::string fileIdentity(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        return "";
    }
    return std::to_string(static_cast<unsigned long long>(info.st_dev)) + ":"
        + std::to_string(static_cast<unsigned long long>(info.st_ino));
}

}  // namespace

SharedStore::~SharedStore()
{
    if (!bdb) {
        return;
    }
    TCBDB* const database = bdb;
    // A database broken by a fatal error is closed under the trap too; should
    // that fail as well, it is left as it is rather than end the process.
    FatalTrap::guarded([database] {
        tcbdbclose(database);
        tcbdbdel(database);
    });
}

std::size_t SharedStore::openCount()
{
    std::lock_guard<std::mutex> lock(tableMutex());
    return openStores().size();
}

SharedStore* SharedStore::acquire(const std::string& name, long long imageOffset)
{
    FatalTrap::install();
    const StoreOptions options = StoreOptions::parse(name);
    if (options.file.empty()) {
        return nullptr;
    }
    const std::string prefix = imageOffset >= 0 ? "image:" + std::to_string(imageOffset) + ":" : "file:";

    std::lock_guard<std::mutex> lock(tableMutex());
    auto& stores = openStores();
    std::string identity = fileIdentity(options.file);
    if (identity.empty() && imageOffset >= 0) {
        return nullptr;
    }
    if (!identity.empty()) {
        identity = prefix + identity;
        auto it = stores.find(identity);
        if (it != stores.end()) {
            SharedStore* store = it->second;
            // A writer gets a writable database or none.
            if (options.writer && !store->writer) {
                return nullptr;
            }
            ++store->references;
            return store;
        }
    }

    TCBDB* bdb = tcbdbnew();
    options.applyTo(bdb);
    bool opened = false;
    bool trapped = false;
    if (imageOffset >= 0) {
        const std::string copy = EmbeddedImage::copyToTemporaryFile(options.file, imageOffset);
        if (!copy.empty()) {
            const char* const path = copy.c_str();
            trapped = !FatalTrap::guarded([&] { opened = tcbdbopen(bdb, path, options.openMode); });
            // The open descriptor keeps the data; nothing is left behind.
            unlink(copy.c_str());
        }
    } else {
        const char* const path = options.file.c_str();
        trapped = !FatalTrap::guarded([&] { opened = tcbdbopen(bdb, path, options.openMode); });
    }
    if (trapped) {
        FatalTrap::guarded([bdb] { tcbdbdel(bdb); });
        return nullptr;
    }
    if (!opened) {
        tcbdbdel(bdb);
        return nullptr;
    }
    if (imageOffset < 0) {
        // Tokyo Cabinet also refuses a second open of one path in a process,
        // which would keep a file replaced by rename from opening while the
        // old one is open. The table above keeps one database per file.
        char resolved[PATH_MAX];
        if (realpath(options.file.c_str(), resolved)) {
            tcpathunlock(resolved);
        }
    }
    if (identity.empty()) {
        // Created by this open.
        identity = fileIdentity(options.file);
        identity = identity.empty() ? "path:" + options.file : prefix + identity;
    }

    SharedStore* store = new SharedStore;
    store->bdb = bdb;
    store->identity = identity;
    store->references = 1;
    store->writer = options.writer;
    if (!options.writer) {
        store->values.reset(new ValueCache(kCachedPlaces, kCachedBytes));
    }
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

void SharedStore::giveUp()
{
    broken = true;
    if (values) {
        values.reset();
    }
}

void* SharedStore::get(const void* key, int keySize, int* valueSize)
{
    std::lock_guard<std::mutex> lock(access);
    if (broken) {
        return nullptr;
    }
    std::string name;
    if (values) {
        name.assign(static_cast<const char*>(key), static_cast<size_t>(keySize));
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
    }
    int size = 0;
    void* result = nullptr;
    int code = TCESUCCESS;
    TCBDB* const database = bdb;
    if (!FatalTrap::guarded([&] {
            result = tcbdbget(database, key, keySize, &size);
            code = tcbdbecode(database);
        })) {
        giveUp();
        return nullptr;
    }
    if (result) {
        *valueSize = size;
        if (values) {
            values->add(name, true, static_cast<const char*>(result), static_cast<size_t>(size));
        }
    } else if (values && code == TCENOREC) {
        // Only a key known to be absent; a failed read is tried again.
        values->add(name, false, nullptr, 0);
    }
    return result;
}

bool SharedStore::put(const void* key, int keySize, const void* value, int valueSize)
{
    std::lock_guard<std::mutex> lock(access);
    if (broken) {
        return false;
    }
    bool stored = false;
    TCBDB* const database = bdb;
    if (!FatalTrap::guarded([&] { stored = tcbdbput(database, key, keySize, value, valueSize); })) {
        giveUp();
        return false;
    }
    return stored;
}

bool SharedStore::iterInit(BDBCUR*& cursor)
{
    std::lock_guard<std::mutex> lock(access);
    if (broken) {
        return false;
    }
    TCBDB* const database = bdb;
    BDBCUR* made = cursor;
    if (!FatalTrap::guarded([&] {
            if (!made) {
                made = tcbdbcurnew(database);
            }
            // An empty database has no first record; iteration then ends at once.
            tcbdbcurfirst(made);
        })) {
        giveUp();
        return false;
    }
    cursor = made;
    return true;
}

void* SharedStore::iterNext(BDBCUR* cursor, int* keySize)
{
    std::lock_guard<std::mutex> lock(access);
    if (broken || !cursor) {
        return nullptr;
    }
    void* key = nullptr;
    if (!FatalTrap::guarded([&] {
            key = tcbdbcurkey(cursor, keySize);
            if (key) {
                tcbdbcurnext(cursor);
            }
        })) {
        giveUp();
        return nullptr;
    }
    return key;
}

void SharedStore::deleteCursor(BDBCUR* cursor)
{
    if (!cursor) {
        return;
    }
    std::lock_guard<std::mutex> lock(access);
    tcbdbcurdel(cursor);
}
