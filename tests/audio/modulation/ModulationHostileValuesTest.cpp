#include "ModulationHarness.h"
#include "ModulationRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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

// A finite but huge control is used as it is; where a product would overflow
// it is held at the largest float instead, so that a later factor 0 gives 0
// rather than NaN. Base 1e30, first envelope intensity 2e30 (stored 1e30) on
// an envelope at 0: 1e30 x ((0 + 1) - 2e30) would be -infinity; the second
// envelope at full intensity on 0 then multiplies by 0.
TEST(ModulationHostileValues, HugeFiniteControlsSaturateInsteadOfOverflowing)
{
    float const largest = std::numeric_limits<float>::max();
    hxtest::ModulationRig rig;
    hx::CutoffModulation node(rig.globals(), rig.parent());
    rig.control(node.m_inPortValue, 1e30f);
    rig.control(node.m_inPortEg1Intensity, 1e30f);
    rig.signal(node.m_inPortEg1, hxtest::Source::live(0.0f));
    rig.control(node.m_inPortEg2Intensity, 0.5f);
    int const n = 64;
    node.process(n);
    ASSERT_TRUE(node.m_outPort->isModulated());
    EXPECT_EQ(node.m_outPort->getChannel(0)[0], -largest);

    hxtest::ModulationRig rig2;
    hx::CutoffModulation node2(rig2.globals(), rig2.parent());
    rig2.control(node2.m_inPortValue, 1e30f);
    rig2.control(node2.m_inPortEg1Intensity, 1e30f);
    rig2.signal(node2.m_inPortEg1, hxtest::Source::live(0.0f));
    rig2.control(node2.m_inPortEg2Intensity, 1.0f);
    rig2.signal(node2.m_inPortEg2, hxtest::Source::live(0.0f));
    node2.process(n);
    ASSERT_TRUE(node2.m_outPort->isModulated());
    for (int k = 0; k < n; ++k) {
        ASSERT_EQ(node2.m_outPort->getChannel(0)[k], 0.0f) << "sample " << k;
    }

    // 2 x volume overflows for a volume of the largest float: the gain is held.
    hxtest::ModulationRig rig3;
    hx::QuillbendVolumeModulation volume(rig3.globals(), rig3.parent());
    rig3.control(volume.m_inPortVolume, largest);
    rig3.signal(volume.m_inPortAudio, hxtest::Source::live(0.5f));
    volume.process(n);
    EXPECT_EQ(volume.m_outPort->getChannel(0)[0], largest * 0.5f);
}

} // namespace
