/*
 * Checks GlobalPitchModulation, which adds intensity-weighted envelope and LFO terms and an
 * additive signal into a sum in octaves and outputs the ratio 2^sum per sample. It also checks the
 * master-LFO node, which outputs the LFO sum with no exponent. Each case builds a fresh rig and
 * node, wires the inputs through ModulationRig, prefills the output with a sentinel and runs a
 * 300-sample block. Further tests pin three rules: both envelope inputs are wired or neither,
 * unwired inputs are ignored, and extreme sums still give a finite ratio.
 */
#include "audio/modulation/GlobalPitchModulation.h"
#include "audio/modulation/GlobalPitchModulationMasterLfos.h"

#include "ModulationRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using hxtest::ARITHMETIC_TOLERANCE;
using hxtest::ModulationRig;
using hxtest::Source;

float const NaN = std::numeric_limits<float>::quiet_NaN();
float const INF = std::numeric_limits<float>::infinity();
float const OFF = 0.5f;
float const SENTINEL = 7.0f;
// Shorter than the 512-sample buffer, so samples 300 to 511 must keep the sentinel.
int const BLOCK = 300;

Source const none = Source::absent();
Source flat(float v)
{
    return Source::flat(v);
}
Source live(float v, float slope = 0.0f)
{
    return Source::live(v, slope);
}

// One row of the table. In "envelope, LFO and additive", 1 x 1 + 1 x 1 + 1 = 3 octaves, a ratio of
// 8. In "two envelopes cancel", stored 1 is +1 on 0.5 and stored 0.25 is -0.5 on 1, so the sum is
// 0 and the ratio 1.
struct PitchCase
{
    char const* label;
    float i1;
    Source eg1;
    float i2;
    Source eg2;
    float j1;
    Source lfo1;
    float j2;
    Source lfo2;
    // Adds its samples straight to the octave sum with no intensity. A flat one is skipped, as
    // "nothing applies" shows.
    Source add;
    bool modulated;
    float octaves; // sum at sample 0; the output is 2^octaves
    float slope;   // octaves per 512 samples
};

PitchCase const PITCH_CASES[] = {
    {"nothing applies", OFF, live(1), OFF, live(1), OFF, live(1), 1, flat(1), flat(1), false, 0, 0},
    {"additive +1 octave", OFF, none, OFF, none, OFF, none, OFF, none, live(1), true, 1.0f, 0},
    {"additive -1 octave", OFF, none, OFF, none, OFF, none, OFF, none, live(-1), true, -1.0f, 0},
    {"one envelope at full", 1, live(0.5f), OFF, live(1), OFF, none, OFF, none, none, true, 0.5f, 0},
    {"two envelopes cancel", 1, live(0.5f), 0.25f, live(1), OFF, none, OFF, none, none, true, 0.0f, 0},
    {"second envelope alone", OFF, flat(1), 0, live(0.25f), OFF, none, OFF, none, none, true, -0.25f, 0},
    {"first LFO at +0.5", OFF, none, OFF, none, 0.75f, live(1), OFF, none, none, true, 0.5f, 0},
    {"second LFO ramp", OFF, none, OFF, none, OFF, none, 1, live(-1, 2), none, true, -1.0f, 2.0f},
    {"LFOs, then the additive", OFF, none, OFF, none, 1, live(0.5f), 0, live(0.5f), live(1), true, 1.0f, 0},
    {"envelope, LFO and additive", 1, live(1), OFF, none, 1, live(1), OFF, none, live(1), true, 3.0f, 0},
    {"envelope ramp and LFO", 1, live(0, 1), OFF, none, OFF, none, 0.75f, live(-1), none, true, -0.5f, 1.0f},
    // Control values a host can deliver: bounded to 0..1, NaN intensities off.
    {"intensities out of range", INF, live(1), NaN, live(1), -INF, live(0.5f), 3, flat(1), none, true, 0.5f, 0},
};

TEST(GlobalPitchModulation, RatioForSourcesAndIntensities)
{
    for (PitchCase const& c : PITCH_CASES) {
        SCOPED_TRACE(c.label);
        ModulationRig rig;
        hx::GlobalPitchModulation node(rig.globals(), rig.parent());
        // Both envelope inputs wired, or neither.
        bool const envelopes = c.eg1.kind != Source::Absent || c.eg2.kind != Source::Absent;
        if (envelopes) {
            rig.signal(node.m_inPortEg1, c.eg1.kind == Source::Absent ? flat(0) : c.eg1);
            rig.signal(node.m_inPortEg2, c.eg2.kind == Source::Absent ? flat(0) : c.eg2);
        }
        rig.control(node.m_inPortEg1Intensity, c.i1);
        rig.control(node.m_inPortEg2Intensity, c.i2);
        rig.control(node.m_inPortLfo1Intensity, c.j1);
        rig.signal(node.m_inPortLfo1, c.lfo1);
        rig.control(node.m_inPortLfo2Intensity, c.j2);
        rig.signal(node.m_inPortLfo2, c.lfo2);
        rig.signal(node.m_inPortAdd, c.add);
        float* out = node.m_outPort->getChannel(0);
        std::fill(out, out + 512, SENTINEL);
        // Preset to true, so "nothing applies" proves that process clears it.
        node.m_outPort->setModulated(true);

        node.process(BLOCK);

        ASSERT_EQ(node.m_outPort->isModulated(), c.modulated);
        // Every buffer sample is checked. When the flag ends clear, the whole channel must still
        // hold the sentinel, so the node may not write to it at all.
        for (int k = 0; k < 512; ++k) {
            double const expected =
                c.modulated && k < BLOCK ? std::pow(2.0, c.octaves + c.slope * k / 512.0) : SENTINEL;
            // Ratios up to 8: a relative float tolerance.
            ASSERT_NEAR(out[k], expected, expected * ARITHMETIC_TOLERANCE) << "sample " << k;
        }
    }
}

// If these buffers were read, the sum would be 1 + 1 - 1 = 1 and the ratio 2. Only the wired LFO
// at full on -1 counts, which gives 2^-1 = 0.5.
TEST(GlobalPitchModulation, UnwiredEnvelopesAreNotRead)
{
    ModulationRig rig;
    hx::GlobalPitchModulation node(rig.globals(), rig.parent());
    // Unwired inputs that nonetheless carry flagged samples in their own
    // buffers, with full intensities: only wiring makes them count.
    for (hx::Port<float>* eg : {node.m_inPortEg1, node.m_inPortEg2}) {
        // Writes into the input's own buffer without wiring it.
        ModulationRig::fill(eg, live(1));
    }
    // Full intensities are set on the ports themselves, so reading the envelope buffers would
    // change the result.
    node.m_inPortEg1Intensity->setValue(1.0f);
    node.m_inPortEg2Intensity->setValue(1.0f);
    rig.control(node.m_inPortLfo1Intensity, 1.0f);
    rig.signal(node.m_inPortLfo1, live(-1));
    node.process(BLOCK);
    ASSERT_TRUE(node.m_outPort->isModulated());
    EXPECT_NEAR(node.m_outPort->getChannel(0)[BLOCK - 1], 0.5f, ARITHMETIC_TOLERANCE);
}

// Only the additive input is wired, so it alone sets the sum. Sums beyond the float range, such as
// 1000 and +inf, saturate at 2^127 instead of reaching inf, and -1000 octaves ends at 0. The
// comparisons are exact.
TEST(GlobalPitchModulation, RatioStaysFiniteForExtremeSums)
{
    struct Case
    {
        float add;
        float ratio;
    };
    // 2^127 is the largest power of two in float; NaN plays at ratio 1.
    Case const cases[] = {{127.0f, std::ldexp(1.0f, 127)},
                          {1000.0f, std::ldexp(1.0f, 127)},
                          {INF, std::ldexp(1.0f, 127)},
                          {-1000.0f, 0.0f},
                          {NaN, 1.0f}};
    for (Case const& c : cases) {
        ModulationRig rig;
        hx::GlobalPitchModulation node(rig.globals(), rig.parent());
        rig.signal(node.m_inPortAdd, live(c.add));
        node.process(BLOCK);
        EXPECT_EQ(node.m_outPort->getChannel(0)[0], c.ratio) << "add " << c.add;
    }
}

// Wiring only the first envelope trips the node's assertion when process runs, not when the input
// is wired.
TEST(GlobalPitchModulationDeathTest, EnvelopesAreWiredBothOrNeither)
{
    ModulationRig rig;
    hx::GlobalPitchModulation node(rig.globals(), rig.parent());
    rig.signal(node.m_inPortEg1, live(1));
    EXPECT_DEATH(node.process(BLOCK),
                 "failed assertion `m_inPortEg1->isConnected\\(\\) == m_inPortEg2->isConnected\\(\\)'");
}

// The same LFO terms as the pitch node, summed with no exponent and no additive. In "both", 1 x
// 0.5 + (-1) x 0.25 = 0.25. In "intensities out of range", -inf reads as stored 0, so -1 x 0.5 =
// -0.5, and the NaN intensity is off.
TEST(GlobalPitchModulationMasterLfos, SumOfTheLfoTermsWithoutExponent)
{
    struct Case
    {
        char const* label;
        float l1;
        Source lfo1;
        float l2;
        Source lfo2;
        bool modulated;
        float value;
    };
    Case const cases[] = {
        {"none applies", OFF, live(1), 1, flat(1), false, 0},
        {"first at full on 0.5", 1, live(0.5f), OFF, none, true, 0.5f},
        {"second alone", OFF, none, 0.25f, live(1), true, -0.5f},
        {"both", 1, live(0.5f), 0, live(0.25f), true, 0.25f},
        {"intensities out of range", -INF, live(0.5f), NaN, live(1), true, -0.5f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        ModulationRig rig;
        hx::GlobalPitchModulationMasterLfos node(rig.globals(), rig.parent());
        rig.control(node.m_inPortLfo1Intensity, c.l1);
        rig.signal(node.m_inPortLfo1, c.lfo1);
        rig.control(node.m_inPortLfo2Intensity, c.l2);
        rig.signal(node.m_inPortLfo2, c.lfo2);
        float* out = node.m_outPort->getChannel(0);
        std::fill(out, out + 512, SENTINEL);
        // Preset to the opposite of the expected flag, so every case proves that process sets or
        // clears it.
        node.m_outPort->setModulated(!c.modulated);

        node.process(BLOCK);

        ASSERT_EQ(node.m_outPort->isModulated(), c.modulated);
        for (int k = 0; k < 512; ++k) {
            // As in the pitch test, a clear flag means the channel is left untouched.
            float const expected = c.modulated && k < BLOCK ? c.value : SENTINEL;
            ASSERT_NEAR(out[k], expected, ARITHMETIC_TOLERANCE) << "sample " << k;
        }
    }
}

} // namespace
