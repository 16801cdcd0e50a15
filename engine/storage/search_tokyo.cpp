/*
 * Opens one key-value database through the functions of tokyoCabinetApi() and answers look-ups and
 * whole walks over it. Both constructors go through open(), which picks the database kind from the
 * path, asks StoreVerdicts first and keeps the outcome in `opened` for isNull(). Look-ups hand out
 * copies and give the module's buffers back with tokyo_free. forEach() runs on forEachRaw(), which
 * uses the module's batch walk where there is one and otherwise goes key by key through getRaw().
 */
#include "search_tokyo.h"

#include "EngineLogger.h"
#include "StoreVerdicts.h"
#include "TokyoCabinetApi.h"
#include "ZeltoEpub.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>

namespace {

const char* const kEpubMarker = ZeltoEpub::kMarker;
const std::streamsize kMarkerSize = ZeltoEpub::kMarkerSize;
const std::streamsize kBlockSize = 1024;

}  // namespace

search_tokyo::search_tokyo(const std::string& path)
{
    open(path, 0);
}

search_tokyo::search_tokyo(const std::string& path, int offset)
{
    open(path, offset);
}

search_tokyo::~search_tokyo()
{
    if (handle) {
        tokyoCabinetApi().tcadbdel(handle);
    }
}

void search_tokyo::open(const std::string& path, int offset)
{
    const TokyoCabinetApi& api = tokyoCabinetApi();
    this->path = path;
    this->offset = offset;
    handle = api.tcadbnew();

    // Every store is walked whole in a program of its own before Tokyo
    // Cabinet reads it here: a damaged page could make it write over this
    // process's memory.
    const char* kind = "zel";
    // The ending is looked for anywhere in the path, so options after a '#' do not hide it, and
    // .tcb is tried first. The order around && matters: the module does not open a file that
    // mayOpen() turned down.
    if (path.find(".tcb") != std::string::npos) {
        kind = "tokyo";
        opened = StoreVerdicts::mayOpen(path, "tcb", offset) && api.tcadbopen_tcb(handle, path.c_str(), offset);
    } else if (path.find(".epub") != std::string::npos) {
        kind = "epub";
        // Only 0 asks for a scan. A result of -1 fails the test below and leaves the store
        // unopened.
        if (offset == 0) {
            offset = findEpubMarker(path);
        }
        opened = offset >= 0 && StoreVerdicts::mayOpen(path, "zel", offset)
            && api.tcadbopen_zel(handle, path.c_str(), offset);
    } else {
        opened = StoreVerdicts::mayOpen(path, "zel", offset) && api.tcadbopen_zel(handle, path.c_str(), offset);
    }
    if (!opened) {
        // Missing, unreadable or damaged: this store is left out, the others
        // answer.
        std::cerr << "cannot open " << kind << " database: " << path << "\n";
        logMessage(getLogger(), OVX_LOG_ERROR, "search_tokyo::open", "cannot open %s database: %s", kind,
                   path.c_str());
    }
    // The resolved offset replaces the one asked for, so getOffset() and clone() see where the
    // marker was found.
    this->offset = offset;
}

// The value is copied into memory from malloc, so the caller releases it with std::free, not
// tokyo_free. `size` stays 0 whenever null is returned and does not count the added NUL: a value
// of 5 bytes takes 6 and reports 5.
char* search_tokyo::getRaw(const std::string& key, int& size)
{
    size = 0;
    if (key.size() > static_cast<size_t>(INT_MAX)) {
        return nullptr;
    }
    const TokyoCabinetApi& api = tokyoCabinetApi();
    int valueSize = 0;
    void* value = api.tcadbget(handle, key.data(), static_cast<int>(key.size()), &valueSize);
    if (!value) {
        return nullptr;
    }
    if (valueSize < 0) {
        api.tokyo_free(value);
        return nullptr;
    }
    char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(valueSize) + 1));
    if (copy) {
        std::memcpy(copy, value, static_cast<size_t>(valueSize));
        copy[valueSize] = '\0';
        size = valueSize;
    }
    api.tokyo_free(value);
    return copy;
}

// True only means that the key has to be looked up; false comes from the module alone. Without its
// optional function, or with a key too long for an int, the answer is therefore true.
bool search_tokyo::mayHold(const std::string& key) const
{
    const TokyoCabinetApi& api = tokyoCabinetApi();
    if (!api.tokyo_may_hold || key.size() > static_cast<size_t>(INT_MAX)) {
        return true;
    }
    return api.tokyo_may_hold(handle, key.data(), static_cast<int>(key.size()));
}

std::string search_tokyo::get(const std::string& key)
{
    const TokyoCabinetApi& api = tokyoCabinetApi();
    // The key is passed as a C string, so it too ends at its first NUL byte; getRaw() passes a
    // length instead.
    char* value = api.tcadbget2(handle, key.c_str());
    if (!value) {
        return "";
    }
    std::string text(value);
    api.tokyo_free(value);
    return text;
}

std::string search_tokyo::getPath() const
{
    return path;
}

// The copy opens the file again under its own handle and belongs to the caller. Passing the
// resolved offset spares an .epub file a second scan.
ISearch* search_tokyo::clone() const
{
    return new search_tokyo(path, offset);
}

bool search_tokyo::isNull() const
{
    if (!opened) {
        return true;
    }
    const TokyoCabinetApi& api = tokyoCabinetApi();
    return api.tokyo_is_broken && api.tokyo_is_broken(handle);
}

void search_tokyo::setKey(std::string)
{
}

int search_tokyo::getOffset() const
{
    return offset;
}

bool search_tokyo::forEach(const std::function<bool(const std::string& key, const std::string& value)>& visit)
{
    return forEachRaw([&visit](const char* key, std::size_t keySize, const char* value, std::size_t valueSize) {
        return visit(std::string(key, keySize), std::string(value, valueSize));
    });
}

bool search_tokyo::forEachRaw(const RawVisit& visit)
{
    const TokyoCabinetApi& api = tokyoCabinetApi();
    if (!opened) {
        return false;
    }
    if (api.tokyo_for_each) {
        // Keys and values come in batches, without a look-up per key.
        struct Walk
        {
            const RawVisit* visit;
            bool stopped;
            std::exception_ptr failure;
        } walk{&visit, false, nullptr};
        const bool read = api.tokyo_for_each(
            handle,
            [](const char* key, int keySize, const char* value, int valueSize, void* context) {
                Walk& own = *static_cast<Walk*>(context);
                // Nothing is thrown through the module.
                try {
                    if ((*own.visit)(key, static_cast<size_t>(keySize), value, static_cast<size_t>(valueSize))) {
                        return true;
                    }
                } catch (...) {
                    own.failure = std::current_exception();
                }
                own.stopped = true;
                return false;
            },
            &walk);
        if (walk.failure) {
            std::rethrow_exception(walk.failure);
        }
        // The store may prove damaged during the walk, so isNull() is asked again before the walk
        // counts as complete.
        return read && !walk.stopped && !isNull();
    }
    if (!api.tcadbiterinit(handle)) {
        return false;
    }
    for (;;) {
        int keySize = 0;
        void* key = api.tcadbiternext(handle, &keySize);
        if (!key) {
            break;
        }
        // Key and value are copied and their buffers released before `visit` runs, so an exception
        // from it leaks neither. A key whose value cannot be read is still visited, with an empty
        // value.
        const std::string name(static_cast<const char*>(key), static_cast<size_t>(keySize));
        api.tokyo_free(key);
        int valueSize = 0;
        char* value = getRaw(name, valueSize);
        const std::string text = value ? std::string(value, static_cast<size_t>(valueSize)) : std::string();
        std::free(value);
        if (!visit(name.data(), name.size(), text.data(), text.size())) {
            return false;
        }
    }
    return !isNull();
}

// Reads blocks of 1024 bytes and compares the marker at each position where it fits whole inside
// the block. A marker at byte 10 of the third block gives 2 * 1024 + 10 = 2058. An offset past
// INT_MAX does not fit the result and counts as not found.
int findEpubMarker(const std::string& path)
{
    std::ifstream file(path.substr(0, path.find('#')), std::ios::in | std::ios::binary);
    if (!file) {
        return -1;
    }
    char block[kBlockSize];
    for (long long start = 0; start <= INT_MAX; start += kBlockSize) {
        file.clear();
        file.seekg(start);
        file.read(block, kBlockSize);
        if (file.gcount() < kBlockSize) {
            // The short last block is not searched.
            return -1;
        }
        for (std::streamsize i = 0; i + kMarkerSize <= kBlockSize; ++i) {
            if (std::memcmp(block + i, kEpubMarker, kMarkerSize) == 0) {
                const long long found = start + i;
                return found <= INT_MAX ? static_cast<int>(found) : -1;
            }
        }
    }
    return -1;
}
