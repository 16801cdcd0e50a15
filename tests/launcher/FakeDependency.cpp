// A library that the launcher's tests leave out, so that a library linking it
// cannot be loaded.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void onLoad()
{
    if (const char* marks = std::getenv("LAUNCHER_TEST_MARKS")) {
        if (FILE* file = std::fopen(marks, "a")) {
            std::fputs("dependency\n", file);
            std::fclose(file);
        }
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int launcherFakeDependency()
{
    return 1;
}
