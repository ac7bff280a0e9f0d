#include "realtime/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The real-time tests are only as good as this counter: it must see both
// operator new and, where it can, malloc.
TEST(AllocationCounter, SeesAllocationsOnlyWhileArmed)
{
    std::vector<int>* before = new std::vector<int>(4);
    hxtest::AllocationCounter::arm();
    std::unique_ptr<int[]> array(new int[16]);
    std::vector<float> growing;
    growing.resize(100);
    // Through a volatile pointer: the compiler may otherwise drop a
    // malloc/free pair whose memory is never used.
    void* (*volatile mallocFunction)(std::size_t) = &std::malloc;
    void* raw = hxtest::AllocationCounter::countsMalloc() ? mallocFunction(32) : nullptr;
    std::size_t const seen = hxtest::AllocationCounter::disarm();
    std::free(raw);
    delete before;
    EXPECT_EQ(seen, hxtest::AllocationCounter::countsMalloc() ? 3u : 2u);

    hxtest::AllocationCounter::arm();
    std::size_t const idle = hxtest::AllocationCounter::disarm();
    EXPECT_EQ(idle, 0u);
}

} // namespace
