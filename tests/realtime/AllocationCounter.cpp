/*
 * Replaces the global operator new and delete family and, unless AddressSanitizer is on, malloc,
 * calloc and realloc, so that each allocation passes through noteAllocation. noteAllocation bumps
 * a process-wide count while arm is in effect and a thread-local count while armThisThread is in
 * effect on the calling thread. The two counts are independent and can both be armed at once. Each
 * arm zeroes its count before setting its flag, and each disarm clears the flag before returning
 * the count. Memory from the replaced new goes back through std::free, which is never counted.
 */
#include "realtime/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer its runtime owns malloc, so only the operator new family is counted and
// countsMalloc reports false.
#define HXTEST_COUNT_MALLOC 0
#else
#define HXTEST_COUNT_MALLOC 1
#endif

namespace {
// Relaxed atomics are enough because the count is read only after disarm, never used to order
// other memory.
std::atomic<bool> g_armed{false};
std::atomic<std::size_t> g_count{0};
// Plain thread-local data: initial-exec TLS in an executable, safe to touch
// from inside malloc.
thread_local bool t_armed = false;
thread_local std::size_t t_count = 0;

// Runs from inside malloc, so it must not allocate itself; it does at most two increments.
inline void noteAllocation()
{
    if (g_armed.load(std::memory_order_relaxed)) {
        g_count.fetch_add(1, std::memory_order_relaxed);
    }
    if (t_armed) {
        ++t_count;
    }
}
} // namespace

#if HXTEST_COUNT_MALLOC
extern "C" {
// glibc's internal entry points, called directly so the replaced functions can forward without
// calling themselves again.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

void* malloc(std::size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size)
{
    noteAllocation();
    return __libc_realloc(pointer, size);
}
}
#endif

// The raw allocation behind operator new, so that one new counts once.
static void* rawAllocate(std::size_t size)
{
#if HXTEST_COUNT_MALLOC
    // Taking the memory from __libc_malloc rather than the replaced malloc keeps one new from
    // counting twice. A size of 0 becomes 1, so new(0) still returns a distinct non-null pointer.
    return __libc_malloc(size == 0 ? 1 : size);
#else
    return std::malloc(size == 0 ? 1 : size);
#endif
}

void* operator new(std::size_t size)
{
    noteAllocation();
    if (void* p = rawAllocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    // Forwards to the scalar form, so an array new is counted exactly once.
    return ::operator new(size);
}

void* operator new(std::size_t size, std::nothrow_t const&) noexcept
{
    noteAllocation();
    // Returns null on failure instead of throwing, as the nothrow form must.
    return rawAllocate(size);
}

void* operator new[](std::size_t size, std::nothrow_t const& tag) noexcept
{
    return ::operator new(size, tag);
}

// The compiler cannot see that these free what rawAllocate took from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* pointer) noexcept
{
    // rawAllocate took this from malloc, so free is the matching release; a null pointer is a
    // no-op.
    std::free(pointer);
}

void operator delete[](void* pointer) noexcept
{
    std::free(pointer);
}

void operator delete(void* pointer, std::size_t) noexcept
{
    std::free(pointer);
}

void operator delete[](void* pointer, std::size_t) noexcept
{
    std::free(pointer);
}
#pragma GCC diagnostic pop

namespace hxtest {

void AllocationCounter::arm()
{
    // Zeroing before setting the flag means each window starts from 0 rather than from the last
    // window's total.
    g_count.store(0);
    g_armed.store(true);
}

std::size_t AllocationCounter::disarm()
{
    g_armed.store(false);
    return g_count.load();
}

void AllocationCounter::armThisThread()
{
    // Only the calling thread's variables change; other threads' thread-local counts are
    // untouched.
    t_count = 0;
    t_armed = true;
}

std::size_t AllocationCounter::disarmThisThread()
{
    t_armed = false;
    return t_count;
}

bool AllocationCounter::countsMalloc()
{
    return HXTEST_COUNT_MALLOC != 0;
}

} // namespace hxtest
