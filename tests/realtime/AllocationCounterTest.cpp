#include "realtime/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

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

// The per-thread count sees the calling thread's allocations and none of
// another thread's, even while that one allocates.
TEST(AllocationCounter, ThisThreadCountsOnlyItsOwnAllocations)
{
    void* (*volatile newFunction)(std::size_t) = static_cast<void* (*)(std::size_t)>(&::operator new);
    void (*volatile deleteFunction)(void*) = static_cast<void (*)(void*)>(&::operator delete);

    // The thread starts before the count (starting one allocates) and
    // allocates only while this thread is armed.
    std::atomic<int> step{0};
    std::thread other([&] {
        while (step.load() != 1) {
            std::this_thread::yield();
        }
        deleteFunction(newFunction(64));
        step.store(2);
    });
    hxtest::AllocationCounter::armThisThread();
    step.store(1);
    while (step.load() != 2) {
        std::this_thread::yield();
    }
    std::size_t const others = hxtest::AllocationCounter::disarmThisThread();
    other.join();
    EXPECT_EQ(others, 0u);

    hxtest::AllocationCounter::armThisThread();
    void* counted = newFunction(16);
    std::size_t const seen = hxtest::AllocationCounter::disarmThisThread();
    deleteFunction(counted);
    EXPECT_EQ(seen, 1u);
}

} // namespace
