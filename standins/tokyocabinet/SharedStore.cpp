#include "SharedStore.h"

#include "EmbeddedImage.h"
#include "FatalTrap.h"
#include "HeapTrim.h"
#include "KeyFilter.h"
#include "StoreHeader.h"
#include "StoreOptions.h"
#include "TokyoYield.h"
#include "ValueCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>
#include <mutex>

namespace {

// Tokyo Cabinet opens its files without close-on-exec: a program the
// process starts later would hold every store open.
void closeOnExec(TCBDB* bdb)
{
    for (const int fd : {bdb->hdb->fd, bdb->hdb->walfd}) {
        if (fd >= 0)
            fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    }
}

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
// Leaves Tokyo Cabinet keeps of a dictionary that learns its keys.
const int32_t kLearntLeavesCached = 64;
// Leaves and nodes Tokyo Cabinet keeps of a walk's own database: each leaf
// is read once, in key order.
const int32_t kWalkLeavesCached = 64;
const int32_t kWalkNodesCached = 64;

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


// Whether the file at `path` may be handed to Tokyo Cabinet: a damaged head
// would make it divide by zero or read outside the file. A writer that
// truncates the file never reads its head. `shown` names the file in the
// line that tells why a damaged store is left out (other files that fail
// to open are the caller's to report).
bool headIsSound(const std::string& path, const StoreOptions& options, const std::string& shown)
{
    if (options.writer && (options.openMode & BDBOTRUNC)) {
        return true;
    }
    std::string why;
    if (StoreHeader::isSound(path, why)) {
        return true;
    }
    if (why != StoreHeader::NotTokyoCabinet) {
        std::fprintf(stderr, "zelto_tokyocabinet: damaged store left out: %s (%s)\n", shown.c_str(), why.c_str());
    }
    return false;
}

// A filter being learnt, and whether its store is closing.
struct Learning
{
    KeyFilter* filter;
    const std::atomic<bool>* stopping;
};

// Adds a key to the filter being learnt; stops once the store closes.
bool learnKey(const char* key, int keySize, const char*, int, void* context)
{
    const Learning& into = *static_cast<const Learning*>(context);
    into.filter->add(KeyFilter::hashOf(key, keySize));
    return !into.stopping->load(std::memory_order_relaxed);
}

}  // namespace

SharedStore::~SharedStore()
{
    stopping = true;
    if (filling.joinable()) {
        filling.join();
    }
    if (bdb) {
        TCBDB* const database = bdb;
        // A database broken by a fatal error is closed under the trap too;
        // should that fail as well, it is left as it is rather than end the
        // process.
        FatalTrap::guarded([database] {
            tcbdbclose(database);
            tcbdbdel(database);
        });
    }
    if (walker) {
        closeWalker(walker);
    }
}

std::size_t SharedStore::openCount()
{
    std::lock_guard<std::mutex> lock(tableMutex());
    return openStores().size();
}

SharedStore* SharedStore::acquire(const std::string& name, long long imageOffset, bool filtered)
{
    FatalTrap::install();
    TokyoYield::quietenTelling("zelto_tokyocabinet");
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
    const bool learnt = filtered && imageOffset < 0 && !options.writer;
    if (learnt && !options.setsCaches()) {
        // Look-ups of a dictionary's words seldom meet a leaf again: Tokyo
        // Cabinet keeps few leaves (its default grows to tens of MB on a
        // large file for few hits) and all of the few nodes.
        tcbdbsetcache(bdb, kLearntLeavesCached, 0);
    }
    bool opened = false;
    bool trapped = false;
    if (imageOffset >= 0) {
        const std::string copy = EmbeddedImage::copyToTemporaryFile(options.file, imageOffset);
        const std::string shown = options.file + " (image at " + std::to_string(imageOffset) + ")";
        if (!copy.empty()) {
            if (headIsSound(copy, options, shown)) {
                const char* const path = copy.c_str();
                trapped = !FatalTrap::guarded([&] { opened = tcbdbopen(bdb, path, options.openMode); });
            }
            // The open descriptor keeps the data; nothing is left behind.
            unlink(copy.c_str());
        }
    } else if (headIsSound(options.file, options, options.file)) {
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
    closeOnExec(bdb);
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
    if (imageOffset < 0 && !options.writer) {
        store->name = name;
    }
    if (!options.writer) {
        store->values.reset(new ValueCache(kCachedPlaces, kCachedBytes));
    }
    stores[identity] = store;
    if (learnt) {
        // Taken before any other thread has the database.
        // A damaged count asks for no more than the file could hold.
        store->records = std::min(tcbdbrnum(bdb), tcbdbfsiz(bdb));
        store->walker = openWalker(options);
        // Another file under the same name (replaced since) is not ours to
        // read: the walk then goes through this database's cursor.
        if (store->walker && prefix + fileIdentity(options.file) != identity) {
            closeWalker(store->walker);
            store->walker = nullptr;
        }
        store->filling = std::thread([store] { store->fillFilter(); });
    }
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

void SharedStore::fillFilter()
{
    // At the searching threads' priority: searches are quick only once it
    // is done (at a lower priority a busy machine kept them slow for
    // seconds), and it holds no lock they wait for.
    std::unique_ptr<KeyFilter> learnt(new KeyFilter(static_cast<std::size_t>(records)));
    Learning learning{learnt.get(), &stopping};
    std::unique_lock<std::mutex> walk(walking);
    bool read = false;
    if (walker) {
        // A database no look-up uses: one trapped call for the whole file.
        read = walkOwnCopy(learnKey, &learning);
        walk.unlock();
        // Tokyo Cabinet frees every leaf it read; give the freed pages back
        // rather than keep them resident.
        trimHeap();
    } else {
        walk.unlock();
        // Through this database's own cursor, sharing its lock with the
        // look-ups a batch at a time.
        read = forEachInBatches(learnKey, &learning, true);
    }
    if (!read || stopping) {
        return;
    }
    keys = std::move(learnt);
    filter.store(keys.get(), std::memory_order_release);
}

void SharedStore::giveUp()
{
    broken = true;
    if (values) {
        values.reset();
    }
}

bool SharedStore::mayHold(const void* key, int keySize) const
{
    const KeyFilter* known = filter.load(std::memory_order_acquire);
    return !known || known->mayHold(KeyFilter::hashOf(key, keySize));
}

void* SharedStore::get(const void* key, int keySize, int* valueSize)
{
    if (const KeyFilter* known = filter.load(std::memory_order_acquire)) {
        if (!known->mayHold(KeyFilter::hashOf(key, keySize))) {
            return nullptr;
        }
    }
    lookUpsWaiting.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(access);
    lookUpsWaiting.fetch_sub(1, std::memory_order_relaxed);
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

int SharedStore::forEachOnOwnCopy(Visit visit, void* context)
{
    if (name.empty() || broken) {
        return -1;
    }
    // One walk at a time on the walk's database (after the key walk).
    std::lock_guard<std::mutex> walk(walking);
    if (!walker) {
        const StoreOptions options = StoreOptions::parse(name);
        TCBDB* opened = nullptr;
        {
            std::lock_guard<std::mutex> lock(tableMutex());
            opened = openWalker(options);
        }
        // Another file under the same name (replaced since) is not ours to
        // read.
        if (opened && "file:" + fileIdentity(options.file) != identity) {
            closeWalker(opened);
            opened = nullptr;
        }
        if (!opened) {
            return -1;
        }
        // Kept open with this database: closing it would drop the lock the
        // process holds on the file through the other.
        walker = opened;
    }
    return walkOwnCopy(visit, context) ? 1 : 0;
}

bool SharedStore::walkOwnCopy(Visit visit, void* context)
{
    TCBDB* const own = walker;
    struct Walk
    {
        Visit visit;
        void* context;
    } visiting{visit, context};
    bool read = false;
    const bool trapped = !FatalTrap::guarded([&] {
        read = tcbdbforeach(
            own,
            [](const void* key, int keySize, const void* value, int valueSize, void* op) {
                const Walk& into = *static_cast<const Walk*>(op);
                return into.visit(static_cast<const char*>(key), keySize, static_cast<const char*>(value), valueSize,
                                  into.context);
            },
            &visiting);
    });
    if (trapped) {
        // The same file: the shared database is no sounder.
        std::lock_guard<std::mutex> lock(access);
        giveUp();
        return false;
    }
    // The walk's database stays open, idle, until this one closes: closing
    // a descriptor of the file would also drop the lock this process holds
    // on it through the other.
    FatalTrap::guarded([own] { tcbdbcacheclear(own); });
    return read;
}

TCBDB* SharedStore::openWalker(const StoreOptions& options)
{
    TCBDB* own = tcbdbnew();
    options.applyTo(own);
    if (!options.setsCaches()) {
        tcbdbsetcache(own, kWalkLeavesCached, kWalkNodesCached);
    }
    bool opened = false;
    const char* const path = options.file.c_str();
    if (!FatalTrap::guarded([&] { opened = tcbdbopen(own, path, BDBOREADER | BDBONOLCK); })) {
        FatalTrap::guarded([own] { tcbdbdel(own); });
        return nullptr;
    }
    if (!opened) {
        tcbdbdel(own);
        return nullptr;
    }
    closeOnExec(own);
    // As acquire(): the path lock Tokyo Cabinet takes is let go at once.
    char resolved[PATH_MAX];
    if (realpath(path, resolved)) {
        tcpathunlock(resolved);
    }
    return own;
}

void SharedStore::closeWalker(TCBDB* walker)
{
    FatalTrap::guarded([walker] {
        tcbdbclose(walker);
        tcbdbdel(walker);
    });
}

bool SharedStore::forEach(Visit visit, void* context)
{
    const int own = forEachOnOwnCopy(visit, context);
    if (own >= 0) {
        return own == 1;
    }
    return forEachInBatches(visit, context, false);
}

bool SharedStore::forEachInBatches(Visit visit, void* context, bool keysOnly)
{
    // Records copied per batch: a batch holds the lock for well under a
    // millisecond, and ends after kBatchWhenWaited records when a look-up
    // waits (Tokyo Cabinet yields the processor in every read: on a busy
    // machine a whole batch could keep a search waiting for milliseconds),
    // so that the walk still goes on while look-ups follow each other.
    const int kBatch = 512;
    const int kBatchWhenWaited = 32;
    BDBCUR* cursor = nullptr;
    std::string batch;
    std::vector<int> sizes;
    bool more = true;
    bool failed = false;
    while (more && !failed) {
        batch.clear();
        sizes.clear();
        if (lookUpsWaiting.load(std::memory_order_relaxed) > 0) {
            std::this_thread::yield();  // the look-up first
        }
        {
            std::lock_guard<std::mutex> lock(access);
            if (broken) {
                failed = true;
                break;
            }
            TCBDB* const database = bdb;
            BDBCUR* made = cursor;
            std::string* const out = &batch;
            std::vector<int>* const lengths = &sizes;
            if (!FatalTrap::guarded([&] {
                    if (!made) {
                        made = tcbdbcurnew(database);
                        if (!tcbdbcurfirst(made)) {
                            more = false;
                            return;
                        }
                    }
                    for (int i = 0; i < kBatch; ++i) {
                        int keySize = 0;
                        int valueSize = 0;
                        const char* key = static_cast<const char*>(tcbdbcurkey3(made, &keySize));
                        const char* value = !key ? nullptr
                            : keysOnly           ? key
                                                 : static_cast<const char*>(tcbdbcurval3(made, &valueSize));
                        if (!key || !value) {
                            more = false;
                            return;
                        }
                        out->append(key, static_cast<size_t>(keySize));
                        if (!keysOnly) {
                            out->append(value, static_cast<size_t>(valueSize));
                        }
                        lengths->push_back(keySize);
                        lengths->push_back(valueSize);
                        if (!tcbdbcurnext(made)) {
                            more = false;
                            return;
                        }
                        if (i + 1 >= kBatchWhenWaited && lookUpsWaiting.load(std::memory_order_relaxed) > 0) {
                            return;
                        }
                    }
                })) {
                giveUp();
                failed = true;
            }
            cursor = made;
        }
        // The visitor runs outside the lock and the trap.
        std::size_t at = 0;
        for (std::size_t i = 0; !failed && i + 1 < sizes.size(); i += 2) {
            const char* key = batch.data() + at;
            const char* value = key + sizes[i];
            at += static_cast<std::size_t>(sizes[i]) + static_cast<std::size_t>(sizes[i + 1]);
            if (!visit(key, sizes[i], value, sizes[i + 1], context)) {
                more = false;
                break;
            }
        }
    }
    if (cursor) {
        std::lock_guard<std::mutex> lock(access);
        tcbdbcurdel(cursor);
    }
    return !failed;
}

void SharedStore::deleteCursor(BDBCUR* cursor)
{
    if (!cursor) {
        return;
    }
    std::lock_guard<std::mutex> lock(access);
    tcbdbcurdel(cursor);
}

