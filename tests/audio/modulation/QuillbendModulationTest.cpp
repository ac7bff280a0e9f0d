/*
 * Checks the quillbend cutoff, resonance, volume and pan nodes by wiring their inputs through
 * ModulationRig, running one block and comparing each written sample with a value worked out for
 * each case in a table. Cutoff and resonance scale a base by one factor per live input and bound
 * the modulated result to 0..1, and they must set the output flag themselves. Volume and pan
 * process stereo audio and must leave the output flag as they find it. Outputs are prefilled with
 * a sentinel, so a skipped write or a write past the block shows up. A death test checks that the
 * pan node asserts each modulation input and its intensity are wired.
 */
#include "audio/modulation/QuillbendCutoffModulation.h"
#include "audio/modulation/QuillbendPanModulation.h"
#include "audio/modulation/QuillbendResonanceModulation.h"
#include "audio/modulation/QuillbendVolumeModulation.h"

#include "ModulationRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

using hxtest::ARITHMETIC_TOLERANCE;
using hxtest::ModulationRig;
using hxtest::Source;

// Non-finite control values a host can deliver; the cases below show how each node reads them.
float const NaN = std::numeric_limits<float>::quiet_NaN();
float const INF = std::numeric_limits<float>::infinity();
// Written over the whole 512-sample output before processing; a sample that still reads exactly
// this was never written.
float const SENTINEL = 7.0f;
float const SQRT2F = 1.4142135f;
// Shorter than the 512-sample buffers, so the sample at index BLOCK must keep the sentinel, which
// shows the nodes write only the requested count.
int const BLOCK = 160;

// wireInputs turns this into flat(0), so the port is wired but carries no live signal.
Source const none = Source::absent();
Source flat(float v)
{
    return Source::flat(v);
}
// As the CutoffCase comment states, sample k reads v + slope * k / 512, so live(-1, 2) ramps from
// -1 toward 1 across a 512-sample buffer.
Source live(float v, float slope = 0.0f)
{
    return Source::live(v, slope);
}

struct Input
{
    // Cutoff, resonance and pan read this as bipolar 2v - 1; volume uses it as it is.
    float intensity; // stored
    Source source;
};

// Intensity 0.5 is bipolar 0 and the source is absent, so this input adds nothing to any node.
Input const idle{0.5f, none};

// Wires the four inputs of a quillbend node; every port is wired (the pan
// node insists), an absent source as a flat one.
template <class Node>
void wireInputs(ModulationRig& rig, Node& node, std::array<Input, 4> const& inputs)
{
    for (int k = 0; k < 4; ++k) {
        rig.control(node.m_inPortModIntensity[k], inputs[k].intensity);
        Source const& s = inputs[k].source;
        // Replacing an absent source with flat(0) keeps the pan node's wiring assertions quiet; a
        // flat source is inactive whatever its intensity, as the "flat source is inactive" cases
        // check.
        rig.signal(node.m_inPortMod[k], s.kind == Source::Absent ? flat(0) : s);
    }
}

// ---- cutoff and resonance ----

struct CutoffCase
{
    char const* label;
    float base;
    // The cases follow base * product of (1 + i * s) over live inputs, then a bound to 0..1: "two
    // inputs" gives 0.8 * (1 - 0.5) * (1 - 0.5) = 0.2, "one input on a ramp" gives 0.5 * (1 + 0.5
    // * (-1 + 2k/512)) = 0.25 + 0.5k/512, and "four inputs" gives 0.2 * 1.25^4 = 0.48828125.
    std::array<Input, 4> inputs;
    bool modulated;
    // With no live input the base passes through unbounded when finite (1.5 stays 1.5); NaN reads
    // 0 and +inf reads 1.
    float value; // sample 0 when not modulated, else value + slope * k / 512
    float slope;
};

// Intensities 2v - 1: stored 1.0 is +1, 0.75 +0.5, 0.0 -1.
CutoffCase const CUTOFF_CASES[] = {
    {"no live input: the base, not bounded", 0.8f, {idle, idle, idle, idle}, false, 0.8f, 0},
    {"full intensity on a flat source is inactive", 0.8f, {Input{1, flat(1)}, idle, idle, idle}, false, 0.8f, 0},
    {"intensity 0 on a live source is inactive", 0.8f, {Input{0.5f, live(1)}, idle, idle, idle}, false, 0.8f, 0},
    {"one input at +1 on +1 is bounded to 1", 0.8f, {Input{1, live(1)}, idle, idle, idle}, true, 1.0f, 0},
    {"one input at +1 on -1", 0.8f, {idle, idle, Input{1, live(-1)}, idle}, true, 0.0f, 0},
    {"one input on a ramp", 0.5f, {idle, Input{0.75f, live(-1, 2)}, idle, idle}, true, 0.25f, 0.5f},
    {"two inputs", 0.8f, {Input{0.75f, live(-1)}, idle, idle, Input{0.0f, live(0.5f)}}, true, 0.2f, 0},
    {"three inputs", 0.4f, {Input{1, live(0.5f)}, Input{0.75f, live(-1)}, Input{0, live(-1)}, idle}, true, 0.6f, 0},
    {"four inputs",
     0.2f,
     {Input{0.75f, live(0.5f)}, Input{0.75f, live(0.5f)}, Input{0.75f, live(0.5f)}, Input{0.75f, live(0.5f)}},
     true,
     0.48828125f,
     0},
    // Control values a host can deliver: finite ones as they are, NaN
    // intensities off, +-inf the ends 1 and 0.
    {"no live input: base 1.5 is not clamped", 1.5f, {idle, idle, idle, idle}, false, 1.5f, 0},
    {"base 1.5 with a live input is bounded above", 1.5f, {Input{0.75f, live(-1)}, idle, idle, idle}, true, 0.75f, 0},
    {"intensity 3 (+5) on -0.1", 0.5f, {Input{3.0f, live(-0.1f)}, idle, idle, idle}, true, 0.25f, 0},
    {"base NaN reads 0", NaN, {idle, idle, idle, idle}, false, 0.0f, 0},
    {"base +inf reads 1", INF, {idle, idle, idle, idle}, false, 1.0f, 0},
    {"intensity NaN is off, +inf full", 0.4f, {Input{NaN, live(1)}, Input{INF, live(0.5f)}, idle, idle}, true, 0.6f, 0},
};

template <class NodeType>
void runCutoffCases()
{
    for (CutoffCase const& c : CUTOFF_CASES) {
        SCOPED_TRACE(c.label);
        ModulationRig rig;
        NodeType node(rig.globals(), rig.parent());
        rig.control(node.m_inPortValue, c.base);
        wireInputs(rig, node, c.inputs);
        float* out = node.m_outPort->getChannel(0);
        std::fill(out, out + 512, SENTINEL);
        // Set to the opposite of the expected flag, so the assertion after process passes only if
        // the node writes the flag itself.
        node.m_outPort->setModulated(!c.modulated);

        node.process(BLOCK);

        ASSERT_EQ(node.m_outPort->isModulated(), c.modulated);
        // Without modulation only the first sample carries the value, so the rest of the block is
        // not compared.
        if (!c.modulated) {
            EXPECT_NEAR(out[0], c.value, ARITHMETIC_TOLERANCE);
            continue;
        }
        for (int k = 0; k < BLOCK; ++k) {
            ASSERT_NEAR(out[k], c.value + c.slope * k / 512.0f, ARITHMETIC_TOLERANCE) << "sample " << k;
        }
        // The first sample past the block must be untouched.
        EXPECT_EQ(out[BLOCK], SENTINEL);
    }
}

TEST(QuillbendCutoffModulation, OutputAndFlagForInputsAndIntensities)
{
    runCutoffCases<hx::QuillbendCutoffModulation>();
}

TEST(QuillbendCutoffModulation, ResonanceVariantProcessesTheSame)
{
    // Same table and same expected results, so the two node types must share the whole rule.
    runCutoffCases<hx::QuillbendResonanceModulation>();
}

TEST(QuillbendCutoffModulation, UnwiredInputsAreInactive)
{
    // Unlike the pan node, the cutoff node accepts modulation ports that were never wired, treats
    // them as inactive and passes the base 0.3 through as the port value.
    ModulationRig rig;
    hx::QuillbendCutoffModulation node(rig.globals(), rig.parent());
    rig.control(node.m_inPortValue, 0.3f);
    node.process(BLOCK);
    EXPECT_FALSE(node.m_outPort->isModulated());
    EXPECT_EQ(node.m_outPort->getValue(), 0.3f);
}

// ---- volume ----

// Stereo audio: left a ramp from -1 to 1, right the same times -0.5.
Source const AUDIO = Source::live(-1.0f, 2.0f);
// The right input channel is the left ramp times this; expectStereoGains multiplies it back in, so
// one gain per channel covers both.
float const RIGHT_SCALE = -0.5f;

struct StereoExpectation
{
    float left;  // gain on the left channel
    float right; // gain on the right channel
};

template <class Node>
void expectStereoGains(Node& node, StereoExpectation const& gains, float tolerance)
{
    float const* outL = node.m_outPort->getChannel(0);
    float const* outR = node.m_outPort->getChannel(1);
    for (int k = 0; k < BLOCK; ++k) {
        // Each output sample must be the gain times the input ramp at the same index.
        ASSERT_NEAR(outL[k], gains.left * AUDIO.at(k), tolerance) << "left sample " << k;
        ASSERT_NEAR(outR[k], gains.right * AUDIO.at(k) * RIGHT_SCALE, tolerance) << "right sample " << k;
    }
}

template <class Node>
void prepareStereo(ModulationRig& rig, Node& node, bool outFlag)
{
    rig.signal(node.m_inPortAudio, AUDIO, RIGHT_SCALE);
    for (unsigned c = 0; c < 2; ++c) {
        std::fill(node.m_outPort->getChannel(c), node.m_outPort->getChannel(c) + 512, SENTINEL);
    }
    // The caller picks the preset flag; the volume and pan tests run both settings and expect it
    // unchanged after process.
    node.m_outPort->setModulated(outFlag);
}

struct VolumeCase
{
    char const* label;
    float volume;
    std::array<Input, 4> inputs;
    // Gain is 2 * volume * product of (1 + i * s) with intensities as stored: "two inputs" is 2 *
    // 0.25 * (1 + 1 * 1) * (1 + 0.5 * 0.5) = 1.25, and "intensity NaN is off, 9 as it is" is 1 + 9
    // * 0.5 = 5.5. A NaN volume silences, +inf acts as 1 (gain 2), and 3 is not clamped (gain 6).
    float gain;
};

// Intensities used as stored (0..1); the gain is product * 2 * volume.
VolumeCase const VOLUME_CASES[] = {
    {"volume 0.5: unity", 0.5f, {idle, idle, idle, idle}, 1.0f},
    {"volume 0.25: half", 0.25f, {idle, idle, idle, idle}, 0.5f},
    {"volume 1: double", 1.0f, {idle, idle, idle, idle}, 2.0f},
    {"intensity 0 on a live source is inactive", 0.5f, {Input{0, live(1)}, idle, idle, idle}, 1.0f},
    {"full intensity on a flat source is inactive", 0.5f, {Input{1, flat(1)}, idle, idle, idle}, 1.0f},
    {"one input", 0.5f, {idle, idle, Input{0.5f, live(-1)}, idle}, 0.5f},
    {"two inputs", 0.25f, {Input{1, live(1)}, idle, idle, Input{0.5f, live(0.5f)}}, 2.0f * 1.25f * 0.5f},
    {"four inputs",
     0.5f,
     {Input{0.25f, live(1)}, Input{0.25f, live(1)}, Input{0.25f, live(1)}, Input{0.25f, live(1)}},
     2.44140625f},
    // Control values a host can deliver.
    {"volume NaN is silence", NaN, {idle, idle, idle, idle}, 0.0f},
    {"volume +inf is the top of the range", INF, {idle, idle, idle, idle}, 2.0f},
    {"intensity NaN is off, 9 as it is", 0.5f, {Input{NaN, live(1)}, Input{9, live(0.5f)}, idle, idle}, 5.5f},
    {"volume 3 is not clamped", 3.0f, {idle, idle, idle, idle}, 6.0f},
};

TEST(QuillbendVolumeModulation, GainsForInputsAndIntensities)
{
    for (VolumeCase const& c : VOLUME_CASES) {
        for (bool outFlag : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.label << ", output flag " << outFlag);
            ModulationRig rig;
            hx::QuillbendVolumeModulation node(rig.globals(), rig.parent());
            rig.control(node.m_inPortVolume, c.volume);
            wireInputs(rig, node, c.inputs);
            prepareStereo(rig, node, outFlag);

            node.process(BLOCK);

            EXPECT_EQ(node.m_outPort->isModulated(), outFlag) << "the flag is not the node's to change";
            // Looser than the cutoff check, since larger gains scale the rounding of each factor.
            expectStereoGains(node, StereoExpectation{c.gain, c.gain}, 4 * ARITHMETIC_TOLERANCE);
        }
    }
}

// ---- pan ----

struct PanCase
{
    char const* label;
    float pan; // stored base pan, 0.5 centre
    std::array<Input, 4> inputs;
    // Pan is p = (2 * base - 1) + sum of (2i - 1) * s, bounded to -1..1: "input pulls back to the
    // centre" is 0.5 + (-0.5) * 1 = 0, giving unity gains; "four inputs" is 0.25 - 0.25 - 0.25 -
    // 0.25 = -0.5, so q = 0.25, left sqrt(1.5) = 1.2247448 and right sqrt(0.5) = 0.70710677. A NaN
    // base stays centred.
    StereoExpectation gains;
};

// Gains of pan p in -1..1: left sqrt(1 - q) sqrt 2, right sqrt(q) sqrt 2, q = (p + 1) / 2.
PanCase const PAN_CASES[] = {
    {"centre copies", 0.5f, {idle, idle, idle, idle}, {1.0f, 1.0f}},
    {"base 1.0: full right", 1.0f, {idle, idle, idle, idle}, {0.0f, SQRT2F}},
    {"base 0.0: full left", 0.0f, {idle, idle, idle, idle}, {SQRT2F, 0.0f}},
    {"base 0.75: half right", 0.75f, {idle, idle, idle, idle}, {0.70710677f, 1.2247448f}},
    {"one input at +1 on +1", 0.5f, {idle, Input{1, live(1)}, idle, idle}, {0.0f, SQRT2F}},
    {"input pulls back to the centre", 0.75f, {Input{0.25f, live(1)}, idle, idle, idle}, {1.0f, 1.0f}},
    {"a sum of +3 acts as +1", 1.0f, {Input{1, live(1)}, idle, idle, Input{1, live(1)}}, {0.0f, SQRT2F}},
    {"a sum of -3 acts as -1", 0.0f, {Input{0, live(1)}, Input{0, live(1)}, idle, idle}, {SQRT2F, 0.0f}},
    {"four inputs",
     0.5f,
     {Input{0.75f, live(0.5f)}, Input{0.75f, live(-0.5f)}, Input{0.625f, live(-1)}, Input{0.625f, live(-1)}},
     {1.2247448f, 0.70710677f}},
    {"full intensity on a flat source is inactive", 0.5f, {Input{1, flat(1)}, idle, idle, idle}, {1.0f, 1.0f}},
    // Control values a host can deliver.
    {"base NaN stays centred", NaN, {idle, idle, idle, idle}, {1.0f, 1.0f}},
    {"base -inf is full left", -INF, {idle, idle, idle, idle}, {SQRT2F, 0.0f}},
    {"base 2 (p = +3) is bounded as +1", 2.0f, {idle, idle, idle, idle}, {0.0f, SQRT2F}},
    {"intensity NaN is off, +inf full", 0.5f, {Input{NaN, live(1)}, Input{INF, live(-1)}, idle, idle}, {SQRT2F, 0.0f}},
};

TEST(QuillbendPanModulation, GainsForInputsAndIntensities)
{
    for (PanCase const& c : PAN_CASES) {
        for (bool outFlag : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.label << ", output flag " << outFlag);
            ModulationRig rig;
            hx::QuillbendPanModulation node(rig.globals(), rig.parent());
            rig.control(node.m_inPortPan, c.pan);
            wireInputs(rig, node, c.inputs);
            prepareStereo(rig, node, outFlag);

            node.process(BLOCK);

            EXPECT_EQ(node.m_outPort->isModulated(), outFlag);
            // Gains rounded to float once each: half an ulp of 1.41.
            expectStereoGains(node, c.gains, 2 * ARITHMETIC_TOLERANCE);
        }
    }
}

TEST(QuillbendPanModulation, PerSampleEqualPowerLaw)
{
    ModulationRig rig;
    hx::QuillbendPanModulation node(rig.globals(), rig.parent());
    rig.control(node.m_inPortPan, 0.5f);
    // One input at full intensity sweeping the pan from -1 to +1.
    wireInputs(rig, node, {Input{1, live(-1, 2)}, idle, idle, idle});
    ModulationRig::fill(node.m_inPortAudio, Source::live(1.0f), 1.0f);
    node.process(512);
    float const* left = node.m_outPort->getChannel(0);
    float const* right = node.m_outPort->getChannel(1);
    for (int k = 0; k < 512; ++k) {
        // Simplifies to q = k / 512, so sample 0 is full left and sample 256 the centre.
        double const q = (1.0 + (-1.0 + 2.0 * k / 512.0)) / 2.0;
        ASSERT_NEAR(left[k], std::sqrt(2.0 * (1.0 - q)), 2 * ARITHMETIC_TOLERANCE) << k;
        ASSERT_NEAR(right[k], std::sqrt(2.0 * q), 2 * ARITHMETIC_TOLERANCE) << k;
    }
}

TEST(QuillbendPanModulation, SetVolumeLeftRight)
{
    struct Case
    {
        float pan;
        float left;
        float right;
    };
    Case const cases[] = {
        {0.0f, 1.0f, 1.0f},   {1.0f, 0.0f, SQRT2F}, {-1.0f, SQRT2F, 0.0f}, {0.5f, 0.70710677f, 1.2247448f},
        {3.0f, 0.0f, SQRT2F}, {NaN, SQRT2F, 0.0f},  {-INF, SQRT2F, 0.0f}};
    ModulationRig rig;
    hx::QuillbendPanModulation node(rig.globals(), rig.parent());
    for (Case const& c : cases) {
        // Starting at -1, which no case expects, makes an unwritten gain fail.
        float left = -1.0f;
        float right = -1.0f;
        node.setVolumeLeftRight(c.pan, &left, &right);
        // Exact: double roots rounded once to float.
        EXPECT_EQ(left, c.left) << "pan " << c.pan;
        EXPECT_EQ(right, c.right) << "pan " << c.pan;
    }
}

TEST(QuillbendPanModulationDeathTest, EveryInputMustBeWired)
{
    ModulationRig rig;
    hx::QuillbendPanModulation node(rig.globals(), rig.parent());
    EXPECT_DEATH(node.getModulationIntensity(node.m_inPortMod[0], node.m_inPortModIntensity[0]),
                 "failed assertion `inPortMod->isConnected\\(\\)'");
    rig.signal(node.m_inPortMod[0], live(1));
    EXPECT_DEATH(node.getModulationIntensity(node.m_inPortMod[0], node.m_inPortModIntensity[0]),
                 "failed assertion `inPortModIntensity->isConnected\\(\\)'");
}

} // namespace
