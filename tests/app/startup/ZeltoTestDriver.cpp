// Stands in for the launcher in the process tests: loads the application
// library by its path and calls its exported main with its own arguments.
#include <dlfcn.h>
#include <cstdio>

int main(int argc, char** argv)
{
    void* library = dlopen(ZELTO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "Unable to load %s: %s\n", ZELTO_LIBRARY, dlerror());
        return 1;
    }
    using Entry = int (*)(int, char**);
    auto entry = reinterpret_cast<Entry>(dlsym(library, "main"));
    if (!entry) {
        std::fprintf(stderr, "%s does not export main\n", ZELTO_LIBRARY);
        return 1;
    }
    return entry(argc, argv);
}
