#include "ModulationHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using hxtest::Harness;
using hxtest::ModulationRig;

int const BLOCKS = 400;

// Every block takes hostile or ordinary control values, signals switched on
// and off, a random length and sometimes a note; every output sample that
// the node's convention makes valid must be finite, and a cutoff stays
// within 0..1.
TEST(ModulationHostileValues, EveryNodeFinishesWithFiniteOutput)
{
    hxtest::forEachModulationNode([](auto tag, char const* name, auto wire) {
        typedef typename decltype(tag)::Type Node;
        SCOPED_TRACE(name);
        ModulationRig rig;
        Harness h;
        Node* node = new Node(rig.globals(), rig.parent());
        h.node.reset(node);
        wire(rig, h, node);
        std::mt19937 rng{12345};
        std::uniform_int_distribution<int> pickLength(1, 512);

        for (int block = 0; block < BLOCKS; ++block) {
            hxtest::randomiseBlock(h, rng);
            int const n = pickLength(rng);
            h.node->process(n);

            for (int c = 0; c < h.out->getChannelCount(); ++c) {
                float const* out = h.out->getChannel(static_cast<unsigned>(c));
                int const valid = h.out->getChannelCount() == 1 && !h.out->isModulated() ? 1 : n;
                for (int k = 0; k < valid; ++k) {
                    ASSERT_TRUE(std::isfinite(out[k])) << "block " << block << " channel " << c << " sample " << k;
                    if (h.normalisedOutput) {
                        ASSERT_GE(out[k], 0.0f) << "block " << block << " sample " << k;
                        ASSERT_LE(out[k], 1.0f) << "block " << block << " sample " << k;
                    }
                }
            }
        }
    });
}

} // namespace
