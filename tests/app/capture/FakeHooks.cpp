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
#elif defined(FAKE_HOOKS_HANGS)
__attribute__((visibility("default"))) unsigned char Install(int, int, int, int) { return 1; }
__attribute__((visibility("default"))) void Uninstall() { sleep(60); }
#endif

}
