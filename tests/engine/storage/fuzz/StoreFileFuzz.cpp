// libFuzzer entry for whole dictionary files opened through the key-value
// module, as the engine opens them: whatever the bytes of a .zel file, the
// open, the look-ups and a walk over the records must end normally (a file
// Tokyo Cabinet finds damaged answers nothing). Seeds: the .zel and .tcb
// files of build/sample. Run with -detect_leaks=0: a call the module traps
// leaves what Tokyo Cabinet had allocated behind.
#include "search_tokyo.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A private folder for the file under test, made once.
const std::string& folder()
{
    static const std::string made = [] {
        char pattern[] = "/tmp/zelto-store-fuzz-XXXXXX";
        const char* created = mkdtemp(pattern);
        if (!created)
            std::abort();
        return std::string(created);
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Written beside and renamed into place: each input is a new file.
    const std::string path = folder() + "/input.zel";
    {
        std::ofstream out(path + ".new", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::rename((path + ".new").c_str(), path.c_str());

    search_tokyo store(path + "#mode=r");
    for (const char* key : {"casa", "a", "zzz", "alter::casa", "__revision__", ""}) {
        int valueSize = 0;
        std::free(store.getRaw(key, valueSize));
        store.get(key);
    }
    int visited = 0;
    store.forEach([&visited](const std::string& key, const std::string&) {
        return !key.empty() && ++visited < 2000;
    });
    store.isNull();
    unlink(path.c_str());
    return 0;
}
