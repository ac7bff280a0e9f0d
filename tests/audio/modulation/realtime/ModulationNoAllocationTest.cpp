#include "../ModulationHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

// This executable replaces the global allocation functions to count what
// happens while a node processes; that is why it is built on its own.
namespace {

std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};

void* countedAllocation(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

} // namespace

void* operator new(std::size_t size) { return countedAllocation(size); }
void* operator new[](std::size_t size) { return countedAllocation(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using hxtest::Harness;
using hxtest::ModulationRig;

int const BLOCKS = 200;

// Counts allocations only around the calls the audio thread makes.
class AudioThreadScope
{
public:
    AudioThreadScope() { g_counting = true; }
    ~AudioThreadScope() { g_counting = false; }
};

TEST(ModulationNoAllocation, CountingSeesAnAllocation)
{
    long const before = g_allocations;
    {
        AudioThreadScope scope;
        // volatile: the compiler may not elide the pair.
        int* volatile allocated = new int(1);
        delete allocated;
    }
    EXPECT_EQ(g_allocations - before, 1);
}

// The first block runs right after wiring: ports reserve their storage when
// they are made, so not even the first use may allocate.
TEST(ModulationNoAllocation, ProcessAndNoteOnAllocateNothing)
{
    hxtest::forEachModulationNode([](auto tag, char const* name, auto wire) {
        typedef typename decltype(tag)::Type Node;
        SCOPED_TRACE(name);
        ModulationRig rig;
        Harness h;
        Node* node = new Node(rig.globals(), rig.parent());
        h.node.reset(node);
        wire(rig, h, node);
        std::mt19937 rng{54321};
        std::uniform_int_distribution<int> pickLength(1, 512);
        std::uniform_int_distribution<long> pickVelocity(0, 127);

        for (int block = 0; block < BLOCKS; ++block) {
            hxtest::randomiseBlock(h, rng);
            int const n = pickLength(rng);
            long const velocity = pickVelocity(rng);
            long const before = g_allocations;
            {
                AudioThreadScope scope;
                if (h.noteOn) {
                    h.noteOn(velocity);
                }
                h.node->process(n);
            }
            ASSERT_EQ(g_allocations - before, 0) << "block " << block;
        }
    });
}

} // namespace
