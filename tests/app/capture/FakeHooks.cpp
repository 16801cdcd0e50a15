// Hook libraries that misbehave, one per compile definition.
#include <unistd.h>

extern "C" {

#if defined(FAKE_HOOKS_NO_EXPORTS)
__attribute__((visibility("default"))) int SomethingElse() { return 1; }
#elif defined(FAKE_HOOKS_NO_UNINSTALL)
__attribute__((visibility("default"))) unsigned char Install(int, int, int, int) { return 1; }
#elif defined(FAKE_HOOKS_INSTALL_FAILS)
__attribute__((visibility("default"))) unsigned char Install(int, int, int, int) { return 0; }
__attribute__((visibility("default"))) void Uninstall() {}
#elif defined(FAKE_HOOKS_OBSERVED)
// Tells that another program holds the click, then that it is taken again,
// then asks for the main window.
__attribute__((visibility("default"))) unsigned char Install(int notifyFd, int message, int, int)
{
    const long long records[3][3] = {{message, 3, 1}, {message, 3, 0}, {message, 2, 0}};
    return write(notifyFd, records, sizeof records) == static_cast<ssize_t>(sizeof records) ? 1 : 0;
}
__attribute__((visibility("default"))) void Uninstall() {}
#elif defined(FAKE_HOOKS_HANGS)
__attribute__((visibility("default"))) unsigned char Install(int, int, int, int) { return 1; }
__attribute__((visibility("default"))) void Uninstall() { sleep(60); }
#endif

}
