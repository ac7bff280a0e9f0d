// What reaches the product editor on the audio thread (the waveform notice
// after a recomputation, parameter values stored while processing) allocates
// nothing: counted per thread, so the toolkit's own threads do not count.
// Its own executable, because it replaces the allocation functions.

#include "product/swivelo/product/VstPluginGui.h"

#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define HXTEST_COUNT_MALLOC 0
#else
#define HXTEST_COUNT_MALLOC 1
#endif

namespace {
// Plain thread-local data: initial-exec TLS in an executable, safe to touch
// from inside malloc.
thread_local bool t_armed = false;
thread_local unsigned long t_count = 0;

inline void noteAllocation()
{
    if (t_armed) {
        ++t_count;
    }
}
} // namespace

#if HXTEST_COUNT_MALLOC
extern "C" {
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
    return ::operator new(size);
}
void* operator new(std::size_t size, std::nothrow_t const&) noexcept
{
    noteAllocation();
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

namespace {

using hx::Plugin;

TEST(VstPluginGuiRealtime, AudioThreadNoticesAndValuesAllocateNothing)
{
    hx::Globals globals;
    Plugin plugin(&globals);
    hx::VstPluginGui gui(&globals, &plugin);
    plugin.setAudioEditor(&gui);
    gui.setAudioGraph(&plugin);
    plugin.setWaveControlListener(&gui);
    ASSERT_NE(gui.getWaveControl(), nullptr);

    std::vector<float> left(512, 0.25f);
    std::vector<float> right(512, -0.25f);
    unsigned long allocations = 1;
    unsigned long probeCount = 0;
    std::thread audio([&] {
        // Warm-up outside the count: first-use buffers of the thread itself.
        plugin.preProcess();
        t_count = 0;
        t_armed = true;
        for (int round = 0; round < 4; ++round) {
            // Values stored while processing: menus, the speed group with its
            // handlers' ids, and points of the visible and another wave.
            for (int id : {0, 1, 2, 3, 4, 5, 24, 25, 26, 84, 623}) {
                plugin.setParameter(id, round % 2 == 0 ? 1.0f : 0.0f);
            }
            // Two blocks: the dirty waves render, then build their tables
            // and send the waveform notice.
            for (int block = 0; block < 2; ++block) {
                plugin.preProcess();
                plugin.processInnerLoop(left.data(), right.data(), left.data(), right.data(), 512);
            }
            gui.waveDisplayChanged();
            gui.pluginBypassed(round % 2 == 0);
        }
        t_armed = false;
        allocations = t_count;
        // The count itself works: one vector counts.
        t_count = 0;
        t_armed = true;
        std::vector<int> probe(16);
        t_armed = false;
        probeCount = t_count;
    });
    audio.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_GE(probeCount, 1u);
    EXPECT_TRUE(gui.isWaveRepaintPending());
    // The toolkit thread then takes what was flagged.
    gui.idle();
    EXPECT_FALSE(gui.isWaveRepaintPending());
    hxtest::pump();
}

} // namespace
