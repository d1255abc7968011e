// The whole process's malloc goes through here, so allocations made inside
// pixman and SDL count as well as our own; only those of the thread that
// switched counting on are counted.
#include "allocation_counter.h"

#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
}

namespace bench {
// Per thread, so that the picture-decoding thread's work, which runs beside
// the frames measured, is not taken for the frames' own.
thread_local bool countingAllocations = false;
long allocationCount = 0;
} // namespace bench

extern "C" void* malloc(size_t size) {
    if (bench::countingAllocations) ++bench::allocationCount;
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
    if (bench::countingAllocations) ++bench::allocationCount;
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* pointer, size_t size) {
    if (bench::countingAllocations) ++bench::allocationCount;
    return __libc_realloc(pointer, size);
}
