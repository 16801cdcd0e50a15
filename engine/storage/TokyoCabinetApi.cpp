#include "TokyoCabinetApi.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

const char* const kStoreLibraryName = "libzelto_tokyocabinet.so";

namespace {

TokyoCabinetApi g_api{};

[[noreturn]] void fail(const char* message, const char* name)
{
    std::fprintf(stderr, "%s%s\n", message, name);
    std::fflush(stderr);
    _exit(1);
}

// The folder of the object that holds this code: the engine library, or the
// program itself when the engine is linked statically (tests).
std::string ownFolder()
{
    Dl_info info{};
    link_map* map = nullptr;
    std::string self;
    if (dladdr1(reinterpret_cast<void*>(&loadStoreLibrary), &info,
                reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) && map
        && map->l_name && map->l_name[0] != '\0') {
        self = map->l_name;
    } else {
        char buffer[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        if (n > 0) {
            self.assign(buffer, static_cast<size_t>(n));
        }
    }
    const std::string::size_type slash = self.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : self.substr(0, slash);
}

// Each entry point must come from the module itself: dlsym also searches the
// module's dependencies, where Tokyo Cabinet has functions of the same names.
template <typename F>
void bind(void* module, link_map* moduleMap, F& slot, const char* name)
{
    void* symbol = dlsym(module, name);
    Dl_info info{};
    link_map* owner = nullptr;
    if (!symbol || !dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP)
        || owner != moduleMap) {
        fail("Could not load function in TK DLL: ", name);
    }
    slot = reinterpret_cast<F>(symbol);
}

// An entry point the engine can do without: left null when missing.
template <typename F>
void bindOptional(void* module, link_map* moduleMap, F& slot, const char* name)
{
    void* symbol = dlsym(module, name);
    Dl_info info{};
    link_map* owner = nullptr;
    if (!symbol || !dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP)
        || owner != moduleMap) {
        slot = nullptr;
        return;
    }
    slot = reinterpret_cast<F>(symbol);
}

// The engine's process attach.
__attribute__((constructor)) void onProcessAttach()
{
    loadStoreLibrary();
}

}  // namespace

std::string engineFolder()
{
    return ownFolder();
}

const TokyoCabinetApi& tokyoCabinetApi()
{
    return g_api;
}

void loadStoreLibrary()
{
    const std::string path = ownFolder() + "/" + kStoreLibraryName;
    // Local binding: the module's entry points share their names with Tokyo
    // Cabinet's own and must not interpose on other users of that library.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fail("Could not load TK DLL: ", kStoreLibraryName);
    }
    link_map* moduleMap = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &moduleMap) != 0) {
        fail("Could not load TK DLL: ", kStoreLibraryName);
    }
    TokyoCabinetApi api{};
    bind(module, moduleMap, api.tcadbopen_zel, "tcadbopen_zel");
    bind(module, moduleMap, api.tcadbopen_tcb, "tcadbopen_tcb");
    bind(module, moduleMap, api.tcadbnew, "tcadbnew");
    bind(module, moduleMap, api.tcadbdel, "tcadbdel");
    bind(module, moduleMap, api.tcadbget2, "tcadbget2");
    bind(module, moduleMap, api.tcadbget, "tcadbget");
    bind(module, moduleMap, api.tcadbput2, "tcadbput2");
    bind(module, moduleMap, api.tcadbput, "tcadbput");
    bind(module, moduleMap, api.tcadbiterinit, "tcadbiterinit");
    bind(module, moduleMap, api.tcadbiternext, "tcadbiternext");
    bind(module, moduleMap, api.tokyo_free, "tokyo_free");
    bindOptional(module, moduleMap, api.tokyo_is_broken, "tokyo_is_broken");
    bindOptional(module, moduleMap, api.tokyo_for_each, "tokyo_for_each");
    bindOptional(module, moduleMap, api.tokyo_may_hold, "tokyo_may_hold");
    g_api = api;
    // The module stays loaded for the life of the process.
}
