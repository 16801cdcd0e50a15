#pragma once

#include <string>

// The entry points of the key-value library module, bound once when the
// engine is loaded. Handles are the module's opaque database handles.
struct TokyoCabinetApi
{
    bool (*tcadbopen_zel)(void* handle, const char* path, int offset);
    bool (*tcadbopen_tcb)(void* handle, const char* path, int offset);
    void* (*tcadbnew)();
    void (*tcadbdel)(void* handle);
    char* (*tcadbget2)(void* handle, const char* key);
    void* (*tcadbget)(void* handle, const void* key, int keySize, int* valueSize);
    bool (*tcadbput2)(void* handle, const char* key, const char* value);
    bool (*tcadbput)(void* handle, const void* key, int keySize, const void* value, int valueSize);
    bool (*tcadbiterinit)(void* handle);
    void* (*tcadbiternext)(void* handle, int* keySize);
    void (*tokyo_free)(void* pointer);
    // Optional: true once the handle's file proved damaged. Null when the
    // module lacks it.
    bool (*tokyo_is_broken)(void* handle);
    // Optional: false only for a key the database surely lacks. Null when
    // the module lacks it (every key may then be held).
    bool (*tokyo_may_hold)(void* handle, const void* key, int keySize);
    // Optional: visits every record (key and value) in key order until the
    // visitor returns false; false when the database failed. Null when the
    // module lacks it (the records are then read one by one).
    bool (*tokyo_for_each)(void* handle,
                           bool (*visit)(const char* key, int keySize, const char* value, int valueSize,
                                         void* context),
                           void* context);
};

// The folder of the engine library (of the program, when the engine is
// linked statically): the module and the store checker lie there.
std::string engineFolder();

// File name of the module; it lies beside the engine.
extern const char* const kStoreLibraryName;

// The bound table. Filled before any engine code can run.
const TokyoCabinetApi& tokyoCabinetApi();

// Loads the module beside the engine and binds every entry point. A missing
// module or entry point is fatal: a line on standard error, then exit code 1.
void loadStoreLibrary();
