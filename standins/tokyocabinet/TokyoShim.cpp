// The key-value library module the engine binds at load time: the abstract
// database entry points it resolves by name, over Tokyo Cabinet's B+ tree
// databases. Every store the engine opens (.tcb, .zel, the image inside an
// .epub) is a B+ tree file.

#include "EmbeddedImage.h"
#include "SharedStore.h"

#include <cstdlib>
#include <cstring>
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

SharedStore* storeOf(void* handle)
{
    ShimHandle* h = handleOf(handle);
    return h ? h->store : nullptr;
}

bool openHandle(void* handle, const char* name, long long imageOffset, bool filtered = false)
{
    ShimHandle* h = handleOf(handle);
    if (!h || !name || h->store) {
        return false;
    }
    h->store = SharedStore::acquire(name, imageOffset, filtered);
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
    // A dictionary is asked for many keys it lacks (the words around a
    // searched one, in every dictionary).
    return openHandle(handle, name, -1, true);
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
        h->store->deleteCursor(h->cursor);
    }
    SharedStore::release(h->store);
    delete h;
}

SHIM_EXPORT char* tcadbget2(void* handle, const char* key)
{
    SharedStore* store = storeOf(handle);
    if (!store || !key) {
        return nullptr;
    }
    int size = 0;
    return static_cast<char*>(store->get(key, static_cast<int>(std::strlen(key)), &size));
}

SHIM_EXPORT void* tcadbget(void* handle, const void* key, int keySize, int* valueSize)
{
    if (valueSize) {
        *valueSize = 0;
    }
    SharedStore* store = storeOf(handle);
    if (!store || !key || keySize < 0 || !valueSize) {
        return nullptr;
    }
    return store->get(key, keySize, valueSize);
}

SHIM_EXPORT bool tcadbput2(void* handle, const char* key, const char* value)
{
    SharedStore* store = storeOf(handle);
    if (!store || !key || !value) {
        return false;
    }
    return store->put(key, static_cast<int>(std::strlen(key)), value, static_cast<int>(std::strlen(value)));
}

SHIM_EXPORT bool tcadbput(void* handle, const void* key, int keySize, const void* value, int valueSize)
{
    SharedStore* store = storeOf(handle);
    if (!store || !key || !value || keySize < 0 || valueSize < 0) {
        return false;
    }
    return store->put(key, keySize, value, valueSize);
}

SHIM_EXPORT bool tcadbiterinit(void* handle)
{
    SharedStore* store = storeOf(handle);
    if (!store) {
        return false;
    }
    return store->iterInit(handleOf(handle)->cursor);
}

SHIM_EXPORT void* tcadbiternext(void* handle, int* keySize)
{
    if (keySize) {
        *keySize = 0;
    }
    ShimHandle* h = handleOf(handle);
    if (!h || !h->store || !h->cursor || !keySize) {
        return nullptr;
    }
    return h->store->iterNext(h->cursor, keySize);
}

// Visits every record of the handle's database in key order until the
// visitor returns false; false when the database failed on the way.
SHIM_EXPORT bool tokyo_for_each(void* handle,
                                bool (*visit)(const char* key, int keySize, const char* value, int valueSize,
                                              void* context),
                                void* context)
{
    SharedStore* store = storeOf(handle);
    if (!store || !visit) {
        return false;
    }
    return store->forEach(visit, context);
}

// False only for a key that the handle's database surely lacks, known
// without reading the file; a caller can skip the look-up.
SHIM_EXPORT bool tokyo_may_hold(void* handle, const void* key, int keySize)
{
    SharedStore* store = storeOf(handle);
    if (!store || !key || keySize < 0) {
        return true;
    }
    return store->mayHold(key, keySize);
}

// True once the handle's database met a damaged file; it then answers
// nothing.
SHIM_EXPORT bool tokyo_is_broken(void* handle)
{
    SharedStore* store = storeOf(handle);
    return store && store->isBroken();
}

SHIM_EXPORT void tokyo_free(void* pointer)
{
    std::free(pointer);
}
