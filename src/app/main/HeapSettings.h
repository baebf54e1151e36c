#pragma once

// Called once at start-up, before the windows exist. Blocks of 128 KiB and more are then
// mapped from the system one by one and given back when freed, instead of coming from the
// heap. The C library otherwise raises that limit by itself to the largest mapped block ever
// freed: after the map bridge's first waypoint file (megabytes, rewritten every second) and
// the map's first paints, every short-lived buffer below it comes from the heap, among
// long-lived small allocations, and the heap keeps growing by holes that the next buffer of
// a slightly different size does not fit. A fixed limit, the library's own starting value,
// keeps those buffers out of the heap. Does nothing where the C library is not glibc.
void keepLargeBlocksOutOfTheHeap();
