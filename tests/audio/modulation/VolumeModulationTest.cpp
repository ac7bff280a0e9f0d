/*
 * Checks the volume modulation node and the volume, cutoff and resonance master-LFO nodes against
 * tables of cases. The volume node multiplies its audio by two envelope factors a * e + 1 - a,
 * where a flat or absent envelope reads 0, then by two LFO factors 1 + (2v - 1) * s and by the
 * multiplier signal, skipping flat or absent LFOs and multiplier. If the audio is not live, or an
 * envelope factor is 0 on an absent or flat envelope, the node clears the output flag and writes
 * nothing. The master-LFO nodes write only the product of their two LFO factors. Outputs are
 * prefilled with a sentinel and flags preset to the opposite of the expected result, so only
 * writes the node really makes pass.
 */
#include "audio/modulation/VolumeModulation.h"
#include "audio/modulation/CutoffModulationMasterLfos.h"
#include "audio/modulation/ResonanceModulationMasterLfos.h"
#include "audio/modulation/VolumeModulationMasterLfos.h"

#include "ModulationRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using hxtest::ARITHMETIC_TOLERANCE;
using hxtest::ModulationRig;
using hxtest::Source;

float const NaN = std::numeric_limits<float>::quiet_NaN();
float const INF = std::numeric_limits<float>::infinity();
// Turns an LFO off whatever its source.
float const OFF_BIPOLAR = 0.5f; // 2v - 1 = 0
float const SENTINEL = 7.0f;
// Shorter than the 512-sample buffers, so the samples after the block can be checked for the
// sentinel.
int const BLOCK = 200;

Source const none = Source::absent();
Source flat(float v)
{
    return Source::flat(v);
}
Source live(float v)
{
    return Source::live(v);
}

// The audio: a ramp from -1 to 1 over the 512 samples.
Source const AUDIO = Source::live(-1.0f, 2.0f);

struct VolumeCase
{
    char const* label;
    // Each envelope factor is a * e + 1 - a; a = 1 on an absent envelope gives 0.
    float a; // unipolar intensities, used as stored
    Source eg1;
    float b;
    Source eg2;
    // Read as 2v - 1, giving a factor 1 + l * s.
    float l1; // bipolar intensities, stored
    Source lfo1;
    float l2;
    Source lfo2;
    // When live, its value multiplies the gain directly.
    Source mult;
    bool modulated; // false: flag cleared and the output left untouched
    float gain;     // else output = gain * input
};

// "everything" is (0.5 * 0.5 + 0.5) * (0.25 * 0 + 0.75) * (1 + 0.5 * 1) * (1 - 1 * 0.5) * 0.5, and
// "a 5 as it is" is 5 * 0.3 + 1 - 5 = -2.5. A zero factor from an LFO ("LFO +1 at full negative
// silences") still writes zeros; a zero envelope factor on an absent or flat envelope skips the
// write.
VolumeCase const VOLUME_CASES[] = {
    {"nothing: exact copy", 0, none, 0, none, OFF_BIPOLAR, none, OFF_BIPOLAR, none, none, true, 1.0f},
    {"a 0.25 on a missing envelope", 0.25f, none, 0, none, OFF_BIPOLAR, none, OFF_BIPOLAR, none, none, true, 0.75f},
    {"b 0.25 on a flat envelope", 0, none, 0.25f, flat(1), OFF_BIPOLAR, none, OFF_BIPOLAR, none, none, true, 0.75f},
    {"a 1 on a missing envelope: silence, nothing written", 1, none, 0, none, 1, live(1), OFF_BIPOLAR, none, none,
     false, 0},
    {"b 1 on a flat envelope: nothing written", 0, none, 1, flat(1), OFF_BIPOLAR, none, OFF_BIPOLAR, none, none, false,
     0},
    {"a 1 on envelope 0.3", 1, live(0.3f), 0, none, OFF_BIPOLAR, none, OFF_BIPOLAR, none, none, true, 0.3f},
    {"both envelopes", 0.5f, live(0.5f), 0.5f, live(0), OFF_BIPOLAR, none, OFF_BIPOLAR, none, none, true, 0.375f},
    {"envelope and a missing one", 0.5f, live(0.5f), 0.5f, none, OFF_BIPOLAR, none, OFF_BIPOLAR, none, none, true,
     0.375f},
    {"LFO +1 at full doubles, no clamp", 0, none, 0, none, 1, live(1), OFF_BIPOLAR, none, none, true, 2.0f},
    {"LFO +1 at full negative silences", 0, none, 0, none, 0, live(1), OFF_BIPOLAR, none, none, true, 0.0f},
    {"flat LFO is skipped", 0, none, 0, none, 1, flat(1), OFF_BIPOLAR, none, none, true, 1.0f},
    {"two LFOs and the multiplier", 0, none, 0, none, 0.75f, live(0.5f), 0.25f, live(1), live(2), true, 1.25f},
    {"second LFO alone", 0, none, 0, none, OFF_BIPOLAR, none, 0.75f, live(-1), none, true, 0.5f},
    {"flat multiplier changes nothing", 0.5f, live(1), 0, none, OFF_BIPOLAR, none, OFF_BIPOLAR, none, flat(0), true,
     1.0f},
    {"everything", 0.5f, live(0.5f), 0.25f, live(0), 0.75f, live(1), 0, live(0.5f), live(0.5f), true,
     0.75f * 0.75f * 1.5f * 0.5f * 0.5f},
    // Control values a host can deliver: finite ones are used as they are,
    // NaN intensities are off, +-inf the ends 1 and 0.
    {"a NaN is off", NaN, none, 0, none, OFF_BIPOLAR, none, OFF_BIPOLAR, none, none, true, 1.0f},
    {"a 5 as it is: 5 x 0.3 + 1 - 5", 5, live(0.3f), 0, none, OFF_BIPOLAR, none, OFF_BIPOLAR, none, none, true, -2.5f},
    {"a -1 on a missing envelope: 1 - a = 2", -1, none, 0, none, OFF_BIPOLAR, none, OFF_BIPOLAR, none, none, true,
     2.0f},
    {"b -inf is off", 0, none, -INF, none, OFF_BIPOLAR, none, OFF_BIPOLAR, none, none, true, 1.0f},
    {"LFO intensities out of range", 0, none, 0, none, INF, live(1), NaN, live(1), none, true, 2.0f},
};

TEST(VolumeModulation, OutputAndFlagForSourcesAndIntensities)
{
    for (VolumeCase const& c : VOLUME_CASES) {
        SCOPED_TRACE(c.label);
        ModulationRig rig;
        hx::VolumeModulation node(rig.globals(), rig.parent());
        rig.signal(node.m_inPortAudio, AUDIO);
        rig.control(node.m_inPortEg1Intensity, c.a);
        rig.signal(node.m_inPortEg1, c.eg1);
        rig.control(node.m_inPortEg2Intensity, c.b);
        rig.signal(node.m_inPortEg2, c.eg2);
        rig.control(node.m_inPortLfo1Intensity, c.l1);
        rig.signal(node.m_inPortLfo1, c.lfo1);
        rig.control(node.m_inPortLfo2Intensity, c.l2);
        rig.signal(node.m_inPortLfo2, c.lfo2);
        rig.signal(node.m_inPortMult, c.mult);
        float* out = node.m_outPort->getChannel(0);
        std::fill(out, out + 512, SENTINEL);
        // Preset to the opposite of the expected flag, so only a flag the node writes passes.
        node.m_outPort->setModulated(!c.modulated);

        node.process(BLOCK);

        ASSERT_EQ(node.m_outPort->isModulated(), c.modulated);
        for (int k = 0; k < BLOCK; ++k) {
            // When unmodulated, every sample of the block must keep the sentinel.
            float const expected = c.modulated ? c.gain * AUDIO.at(k) : SENTINEL;
            ASSERT_NEAR(out[k], expected, ARITHMETIC_TOLERANCE) << "sample " << k;
        }
    }
}

TEST(VolumeModulation, CopiesTheInputExactly)
{
    ModulationRig rig;
    hx::VolumeModulation node(rig.globals(), rig.parent());
    rig.signal(node.m_inPortAudio, Source::live(0.1234567f, 0.7654321f));
    node.process(512);
    ASSERT_TRUE(node.m_outPort->isModulated());
    for (int k = 0; k < 512; ++k) {
        ASSERT_EQ(node.m_outPort->getChannel(0)[k], node.m_inPortAudio->getChannel(0)[k]) << k;
    }
}

TEST(VolumeModulation, NoAudioSignalClearsTheFlagAndWritesNothing)
{
    ModulationRig rig;
    hx::VolumeModulation node(rig.globals(), rig.parent());
    rig.signal(node.m_inPortAudio, Source::flat(0.5f));
    rig.control(node.m_inPortLfo1Intensity, 1.0f);
    rig.signal(node.m_inPortLfo1, live(1));
    node.m_outPort->setValue(SENTINEL);
    node.m_outPort->setModulated(true);
    node.process(BLOCK);
    EXPECT_FALSE(node.m_outPort->isModulated());
    EXPECT_EQ(node.m_outPort->getValue(), SENTINEL);
}

struct MasterCase
{
    char const* label;
    float l1;
    Source lfo1;
    float l2;
    Source lfo2;
    bool modulated;
    float value;
};

// The value is the product of 1 + (2v - 1) * s over live LFOs: "both" is (1 + 0.5 * 0.5) * (1 -
// 0.5) = 0.625. Unlike an envelope, a zero factor ("first at full on -1") is still written. A NaN
// intensity is off and +inf reads +1, so the last case is 1 * 1.5.
MasterCase const MASTER_CASES[] = {
    {"both off: nothing written", OFF_BIPOLAR, live(1), OFF_BIPOLAR, live(1), false, 0},
    {"no signals: nothing written", 1, flat(1), 1, none, false, 0},
    {"first at full on -1", 1, live(-1), OFF_BIPOLAR, none, true, 0.0f},
    {"first at +0.5 on 0.5", 0.75f, live(0.5f), OFF_BIPOLAR, live(1), true, 1.25f},
    {"second alone, full negative on 0.5", OFF_BIPOLAR, flat(1), 0, live(0.5f), true, 0.5f},
    {"both", 0.75f, live(0.5f), 0, live(0.5f), true, 0.625f},
    {"intensities NaN and +inf", NaN, live(1), INF, live(0.5f), true, 1.5f},
};

template <class NodeType>
void runMasterCases()
{
    for (MasterCase const& c : MASTER_CASES) {
        SCOPED_TRACE(c.label);
        ModulationRig rig;
        NodeType node(rig.globals(), rig.parent());
        rig.control(node.m_inPortLfo1Intensity, c.l1);
        rig.signal(node.m_inPortLfo1, c.lfo1);
        rig.control(node.m_inPortLfo2Intensity, c.l2);
        rig.signal(node.m_inPortLfo2, c.lfo2);
        float* out = node.m_outPort->getChannel(0);
        std::fill(out, out + 512, SENTINEL);
        node.m_outPort->setModulated(!c.modulated);

        node.process(BLOCK);

        ASSERT_EQ(node.m_outPort->isModulated(), c.modulated);
        // All 512 samples are checked: those from BLOCK on must keep the sentinel.
        for (int k = 0; k < 512; ++k) {
            float const expected = c.modulated && k < BLOCK ? c.value : SENTINEL;
            ASSERT_NEAR(out[k], expected, ARITHMETIC_TOLERANCE) << "sample " << k;
        }
    }
}

TEST(VolumeModulationMasterLfos, ProductOfTheLfoFactors)
{
    runMasterCases<hx::VolumeModulationMasterLfos>();
}

TEST(VolumeModulationMasterLfos, CutoffAndResonanceVariantsProcessTheSame)
{
    runMasterCases<hx::CutoffModulationMasterLfos>();
    runMasterCases<hx::ResonanceModulationMasterLfos>();
}

} // namespace
