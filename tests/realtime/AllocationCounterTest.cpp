#include "realtime/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

// The real-time tests are only as good as this counter: it must see both
// operator new and, where it can, malloc. The calls go through volatile
// pointers because the compiler may drop an allocation whose memory is never
// used.
TEST(AllocationCounter, SeesAllocationsOnlyWhileArmed)
{
    void* (*volatile newFunction)(std::size_t) = static_cast<void* (*)(std::size_t)>(&::operator new);
    void (*volatile deleteFunction)(void*) = static_cast<void (*)(void*)>(&::operator delete);
    void* (*volatile mallocFunction)(std::size_t) = &std::malloc;

    void* before = newFunction(8);
    hxtest::AllocationCounter::arm();
    void* counted = newFunction(16);
    void* raw = hxtest::AllocationCounter::countsMalloc() ? mallocFunction(32) : nullptr;
    std::size_t const seen = hxtest::AllocationCounter::disarm();
    std::free(raw);
    deleteFunction(counted);
    deleteFunction(before);
    EXPECT_EQ(seen, hxtest::AllocationCounter::countsMalloc() ? 2u : 1u);

    hxtest::AllocationCounter::arm();
    EXPECT_EQ(hxtest::AllocationCounter::disarm(), 0u);
}

} // namespace
