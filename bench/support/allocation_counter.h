// Counts the allocations of the measuring thread while a measured stretch
// runs, so a benchmark can report allocations per frame (pixman's count as
// well as ours; other threads' do not).
#pragma once

namespace bench {

// Set to true around the stretch to count, on the thread to count; read and
// reset the count freely from that thread.
extern thread_local bool countingAllocations;
extern long allocationCount;

} // namespace bench
