// Counts the process's allocations while a measured stretch runs, so a
// benchmark can report allocations per frame (pixman's count as well as ours).
#pragma once

namespace bench {

// Set to true around the stretch to count; read and reset the count freely.
extern bool countingAllocations;
extern long allocationCount;

} // namespace bench
