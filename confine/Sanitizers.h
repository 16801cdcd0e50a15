#pragma once

// ZELTO_ADDRESS_SANITIZER is defined in a build under the address
// sanitizer, with GCC or Clang: a helper program then sets no memory limit
// (the sanitizer reserves terabytes of address space for itself), and one
// that is there to crash tells the sanitizer to let it.
#if defined(__SANITIZE_ADDRESS__)
#define ZELTO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELTO_ADDRESS_SANITIZER 1
#endif
#endif
