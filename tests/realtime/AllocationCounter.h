#pragma once

#include <cstddef>

namespace hxtest {

// Counts heap allocations made while armed. The global operator new family is
// replaced in this test executable; malloc and friends are counted too where
// the sanitizer runtime does not own them. Link it into every executable that
// checks real-time code, never a second copy.
class AllocationCounter
{
public:
    // Counts allocations on every thread.
    static void arm();
    static std::size_t disarm(); // returns the allocations seen while armed
    // Counts only the calling thread's allocations, so that threads the test
    // does not own (a toolkit's, a driver's) do not count.
    static void armThisThread();
    static std::size_t disarmThisThread(); // the calling thread's count while armed
    static bool countsMalloc();
};

} // namespace hxtest
