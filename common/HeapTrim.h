#pragma once

#include <malloc.h>

// Gives the pages that the heap holds free back to the system.
// Under AddressSanitizer the process allocates nothing through glibc's
// heap, so glibc first sets that heap up inside malloc_trim itself, and
// does so without a lock: two threads trimming at once walk a heap half set
// up and crash. There is nothing of ours in it to give back anyway.
#if defined(__SANITIZE_ADDRESS__)
#define ZELTO_HEAP_TRIM 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELTO_HEAP_TRIM 0
#endif
#endif
#ifndef ZELTO_HEAP_TRIM
#define ZELTO_HEAP_TRIM 1
#endif

inline void trimHeap()
{
#if ZELTO_HEAP_TRIM
    malloc_trim(0);
#endif
}
