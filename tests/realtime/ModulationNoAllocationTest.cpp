/*
 * For every modulation node type that forEachModulationNode offers, builds the node in a fresh rig
 * and wires it. It then runs 200 blocks of random input, lengths and velocities, arming the
 * process-wide counter only around noteOn and process. Node construction, wiring and
 * randomiseBlock stay outside the counted window.
 */
#include "audio/modulation/ModulationHarness.h"
#include "realtime/AllocationCounter.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using hxtest::Harness;
using hxtest::ModulationRig;

int const BLOCKS = 200;

// The first block runs right after wiring: ports reserve their storage when
// they are made, so not even the first use may allocate.
TEST(ModulationNoAllocation, ProcessAndNoteOnAllocateNothing)
{
    hxtest::forEachModulationNode([](auto tag, char const* name, auto wire) {
        typedef typename decltype(tag)::Type Node;
        SCOPED_TRACE(name);
        ModulationRig rig;
        Harness h;
        // Ownership passes to the harness, which deletes the node when it goes out of scope.
        Node* node = new Node(rig.globals(), rig.parent());
        h.node.reset(node);
        wire(rig, h, node);
        // The fixed seed gives the same block lengths (1 to 512) and velocities (0 to 127) on
        // every run.
        std::mt19937 rng{54321};
        std::uniform_int_distribution<int> pickLength(1, 512);
        std::uniform_int_distribution<long> pickVelocity(0, 127);

        for (int block = 0; block < BLOCKS; ++block) {
            hxtest::randomiseBlock(h, rng);
            int const n = pickLength(rng);
            long const velocity = pickVelocity(rng);
            hxtest::AllocationCounter::arm();
            if (h.noteOn) {
                h.noteOn(velocity);
            }
            h.node->process(n);
            // ASSERT returns from the lambda, ending this node's loop at the first block that
            // allocates.
            ASSERT_EQ(hxtest::AllocationCounter::disarm(), 0u) << "block " << block;
        }
    });
}

} // namespace
