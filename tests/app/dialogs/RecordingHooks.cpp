// A hook library that only notes its calls, one line each, in the file
// that ZELTO_RECORDING_HOOKS_FILE names: "install <key> <mouse>" and
// "uninstall".
#include <cstdio>
#include <cstdlib>

namespace {

void note(const char* text, int key, int mouse)
{
    const char* path = std::getenv("ZELTO_RECORDING_HOOKS_FILE");
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        if (key >= 0)
            std::fprintf(file, "%s %d %d\n", text, key, mouse);
        else
            std::fprintf(file, "%s\n", text);
        std::fclose(file);
    }
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) unsigned char Install(int, int, int virtualKey, int mouseMessage)
{
    note("install", virtualKey, mouseMessage);
    return 1;
}

__attribute__((visibility("default"))) void Uninstall()
{
    note("uninstall", -1, -1);
}
}
