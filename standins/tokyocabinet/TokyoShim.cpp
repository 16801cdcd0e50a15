// The key-value library module the engine binds at load time: the abstract
// database entry points it resolves by name, over Tokyo Cabinet's B+ tree
// databases. Every store the engine opens (.tcb, .zel, the image inside an
// .epub) is a B+ tree file.

#include "EmbeddedImage.h"
#include "SharedStore.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#define SHIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct ShimHandle
{
    SharedStore* store = nullptr;
    BDBCUR* cursor = nullptr;
};

ShimHandle* handleOf(void* handle)
{
    return static_cast<ShimHandle*>(handle);
}

TCBDB* databaseOf(void* handle)
{
    ShimHandle* h = handleOf(handle);
    return h && h->store ? h->store->database() : nullptr;
}

// The lock of the handle's database; only for a handle with a database.
std::unique_lock<std::mutex> lockOf(void* handle)
{
    return std::unique_lock<std::mutex>(handleOf(handle)->store->mutex());
}

bool openHandle(void* handle, const char* name, long long imageOffset)
{
    ShimHandle* h = handleOf(handle);
    if (!h || !name || h->store) {
        return false;
    }
    h->store = SharedStore::acquire(name, imageOffset);
    return h->store != nullptr;
}

}  // namespace

// Opens a .zel file, a plain B+ tree file. When the marker starts at
// `offset` (an .epub file), the image after it is opened instead.
SHIM_EXPORT bool tcadbopen_zel(void* handle, const char* name, int offset)
{
    if (!name || offset < 0) {
        return false;
    }
    const std::string file = std::string(name).substr(0, std::string(name).find('#'));
    if (EmbeddedImage::hasMarkerAt(file, offset)) {
        return openHandle(handle, name, offset);
    }
    if (offset != 0) {
        return false;
    }
    return openHandle(handle, name, -1);
}

// Opens a standard B+ tree file; the options after '#' are read as Tokyo
// Cabinet's abstract layer reads them. Such files have no prefix.
SHIM_EXPORT bool tcadbopen_tcb(void* handle, const char* name, int offset)
{
    if (offset != 0) {
        return false;
    }
    return openHandle(handle, name, -1);
}

SHIM_EXPORT void* tcadbnew()
{
    return new ShimHandle;
}

SHIM_EXPORT void tcadbdel(void* handle)
{
    ShimHandle* h = handleOf(handle);
    if (!h) {
        return;
    }
    if (h->cursor) {
        const std::unique_lock<std::mutex> lock = lockOf(h);
        tcbdbcurdel(h->cursor);
    }
    SharedStore::release(h->store);
    delete h;
}

SHIM_EXPORT char* tcadbget2(void* handle, const char* key)
{
    TCBDB* bdb = databaseOf(handle);
    if (!bdb || !key) {
        return nullptr;
    }
    int size = 0;
    return static_cast<char*>(handleOf(handle)->store->get(key, static_cast<int>(std::strlen(key)), &size));
}

SHIM_EXPORT void* tcadbget(void* handle, const void* key, int keySize, int* valueSize)
{
    if (valueSize) {
        *valueSize = 0;
    }
    TCBDB* bdb = databaseOf(handle);
    if (!bdb || !key || keySize < 0 || !valueSize) {
        return nullptr;
    }
    return handleOf(handle)->store->get(key, keySize, valueSize);
}

SHIM_EXPORT bool tcadbput2(void* handle, const char* key, const char* value)
{
    TCBDB* bdb = databaseOf(handle);
    if (!bdb || !key || !value) {
        return false;
    }
    const std::unique_lock<std::mutex> lock = lockOf(handle);
    return tcbdbput2(bdb, key, value);
}

SHIM_EXPORT bool tcadbput(void* handle, const void* key, int keySize, const void* value, int valueSize)
{
    TCBDB* bdb = databaseOf(handle);
    if (!bdb || !key || !value || keySize < 0 || valueSize < 0) {
        return false;
    }
    const std::unique_lock<std::mutex> lock = lockOf(handle);
    return tcbdbput(bdb, key, keySize, value, valueSize);
}

SHIM_EXPORT bool tcadbiterinit(void* handle)
{
    TCBDB* bdb = databaseOf(handle);
    if (!bdb) {
        return false;
    }
    ShimHandle* h = handleOf(handle);
    const std::unique_lock<std::mutex> lock = lockOf(handle);
    if (!h->cursor) {
        h->cursor = tcbdbcurnew(bdb);
    }
    // An empty database has no first record; iteration then ends at once.
    tcbdbcurfirst(h->cursor);
    return true;
}

SHIM_EXPORT void* tcadbiternext(void* handle, int* keySize)
{
    if (keySize) {
        *keySize = 0;
    }
    ShimHandle* h = handleOf(handle);
    if (!h || !h->cursor || !keySize) {
        return nullptr;
    }
    const std::unique_lock<std::mutex> lock = lockOf(handle);
    void* key = tcbdbcurkey(h->cursor, keySize);
    if (key) {
        tcbdbcurnext(h->cursor);
    }
    return key;
}

SHIM_EXPORT void tokyo_free(void* pointer)
{
    std::free(pointer);
}
