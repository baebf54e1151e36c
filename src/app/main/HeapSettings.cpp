#include "app/main/HeapSettings.h"

// Any C library header defines __GLIBC__ where the library is glibc.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepLargeBlocksOutOfTheHeap()
{
#if defined(__GLIBC__)
    constexpr int largeBlockBytes = 128 * 1024;
    // Setting the limit also stops the library from moving it.
    mallopt(M_MMAP_THRESHOLD, largeBlockBytes);
#endif
}
