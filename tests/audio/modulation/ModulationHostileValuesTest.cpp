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
// the node's convention makes valid must be finite. With every control (and
// the velocity intensity at the last note) within 0..1 a cutoff stays within
// 0..1. Finite controls out of range are used as they are, so a cutoff may
// then lie anywhere, but a quillbend cutoff that is a signal never above 1.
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
        bool velocityFactorInRange = true;

        for (int block = 0; block < BLOCKS; ++block) {
            hxtest::BlockDraw const draw = hxtest::randomiseBlock(h, rng);
            if (draw.noteOn) {
                velocityFactorInRange = draw.controlsInRange;
            }
            bool const inRange = draw.controlsInRange && velocityFactorInRange;
            int const n = pickLength(rng);
            h.node->process(n);

            for (int c = 0; c < h.out->getChannelCount(); ++c) {
                float const* out = h.out->getChannel(static_cast<unsigned>(c));
                int const valid = h.out->getChannelCount() == 1 && !h.out->isModulated() ? 1 : n;
                for (int k = 0; k < valid; ++k) {
                    ASSERT_TRUE(std::isfinite(out[k])) << "block " << block << " channel " << c << " sample " << k;
                    if (h.normalisedOutput && inRange) {
                        ASSERT_GE(out[k], 0.0f) << "block " << block << " sample " << k;
                    }
                    if (h.normalisedOutput && (inRange || (h.limitedWhenSignal && h.out->isModulated()))) {
                        ASSERT_LE(out[k], 1.0f) << "block " << block << " sample " << k;
                    }
                }
            }
        }
    });
}

} // namespace
