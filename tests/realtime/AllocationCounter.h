#pragma once

#include <cstddef>

namespace hxtest {

// Counts heap allocations made while armed. The global operator new family is
// replaced in this test executable; malloc and friends are counted too where
// the sanitizer runtime does not own them.
class AllocationCounter
{
public:
    static void arm();
    static std::size_t disarm(); // returns the allocations seen while armed
    static bool countsMalloc();
};

} // namespace hxtest
