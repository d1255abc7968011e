// The benches' allocation counter counts the thread that measures, never the
// allocations other threads make meanwhile (the picture-decoding thread, the
// sound thread).
#include "support/allocation_counter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

// Each call one allocation the optimiser cannot leave out.
void allocate(int times) {
    for (int i = 0; i < times; ++i) {
        void* volatile block = std::malloc(64);
        std::free(block);
    }
}

TEST(AllocationCounter, CountsOnlyTheMeasuringThread) {
    std::atomic<bool> counting{false}, done{false};
    std::thread other([&] {
        while (!counting.load()) std::this_thread::yield();
        allocate(1000);
        done = true;
    });
    bench::allocationCount = 0;
    bench::countingAllocations = true;
    counting = true;
    while (!done.load()) std::this_thread::yield();
    allocate(3);
    bench::countingAllocations = false;
    other.join();
    EXPECT_EQ(bench::allocationCount, 3);
}

} // namespace
