// A key-value module that lacks tokyo_free, for the binding failure test.
#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

// Stub functions exported under their unmangled C names, so a lookup by name finds them; they keep
// no state, ignore their arguments and return false or null, or do nothing.
MODULE_EXPORT bool tcadbopen_zel(void*, const char*, int) { return false; }
MODULE_EXPORT bool tcadbopen_tcb(void*, const char*, int) { return false; }
MODULE_EXPORT void* tcadbnew() { return nullptr; }
MODULE_EXPORT void tcadbdel(void*) {}
MODULE_EXPORT char* tcadbget2(void*, const char*) { return nullptr; }
// The int behind the last pointer is left unwritten, as in tcadbiternext, so only the null result
// tells the caller anything.
MODULE_EXPORT void* tcadbget(void*, const void*, int, int*) { return nullptr; }
MODULE_EXPORT bool tcadbput2(void*, const char*, const char*) { return false; }
MODULE_EXPORT bool tcadbput(void*, const void*, int, const void*, int) { return false; }
MODULE_EXPORT bool tcadbiterinit(void*) { return false; }
MODULE_EXPORT void* tcadbiternext(void*, int*) { return nullptr; }
