/*
 * Checks CutoffModulation and ResonanceModulation against one table of cases, and also checks the
 * velocity factor, the wiring assertion and the two signal helpers on their own. runCutoffCases
 * builds a fresh rig and node for each row. It wires the base, the four intensity controls with
 * their sources and the multiplier through ModulationRig, prefills the output, runs one 256-sample
 * block and compares the flag and the samples. Both node types go through the same table, so a
 * formula change has to hold for both.
 */
#include "audio/modulation/CutoffModulation.h"
#include "audio/modulation/ResonanceModulation.h"

#include "ModulationRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using hxtest::ARITHMETIC_TOLERANCE;
using hxtest::ModulationRig;
using hxtest::Source;

float const NaN = std::numeric_limits<float>::quiet_NaN();
float const INF = std::numeric_limits<float>::infinity();
float const OFF = 0.5f; // a stored intensity of 0.5 is intensity 0
// Prefilled into all 512 output samples before each block, so a sample past the block that still
// holds it shows that process stopped at the block end.
float const SENTINEL = 7.0f;

// One row of the table: the base control, each intensity paired with the source it scales, and the
// multiplier. Take the row "both envelopes live": e1 = +0.5 on 0.5 gives 0.8 x (0.25 + 0.5) = 0.6,
// then e2 = +1 on 0.2 gives 0.6 x 0.2 = 0.12. In "LFO +1 at full", 0.8 x (1 + 1) = 1.6 is bounded
// to 1.
struct CutoffCase
{
    // Passed to SCOPED_TRACE so that a failing assertion names its row.
    char const* label;
    float base;
    float e1;
    Source eg1;
    float e2;
    Source eg2;
    float l1;
    Source lfo1;
    float l2;
    Source lfo2;
    // The multiplier has no intensity control. A live one multiplies every sample, as in "no lower
    // bound", where live(-1) turns 0.8 into -0.8.
    Source mult;
    // Expected: value + slope * k / 512 in every sample when modulated, else
    // the constant in sample 0.
    float value;
    // Rise per 512 samples, nonzero only for ramp sources. For example, live(0, 1) under e1 = +1
    // gives 0.8 x s with s = k / 512, so value is 0 and slope is 0.8.
    float slope;
    // The state the output's modulated flag must have after the block.
    bool modulated;
};

// Stands for an input with no source. A positive intensity on it still scales the constant by 1 -
// i (stored 0.75 turns 0.8 into 0.4), and a full one forces 0 even with a live LFO and multiplier.
// A negative one changes nothing.
Source const none = Source::absent();
// A source whose samples are not flagged modulated. The rows show it is skipped for the LFOs and
// the multiplier, and acts like a missing source for an envelope ("full e2 on a flat envelope"
// gives 0).
Source flat(float v)
{
    return Source::flat(v);
}
// A source flagged modulated; the expected values treat it as v + slope x k / 512 at sample k.
Source live(float v, float slope = 0.0f)
{
    return Source::live(v, slope);
}

// Stored intensity v means 2v - 1: 1.0 is +1, 0.75 is +0.5, 0.25 is -0.5, 0.0 is -1.
CutoffCase const CUTOFF_CASES[] = {
    {"nothing live", 0.8f, OFF, none, OFF, none, OFF, none, OFF, none, none, 0.8f, 0, false},
    {"intensity 0 skips a live source", 0.8f, OFF, live(0), OFF, live(0), OFF, live(1), OFF, live(1), none, 0.8f, 0,
     false},
    {"full e1 on a missing envelope wins over LFO and multiplier", 0.8f, 1.0f, none, OFF, none, 1.0f, live(1), OFF,
     none, live(0.5f), 0.0f, 0, false},
    {"full e2 on a flat envelope", 0.8f, OFF, none, 1.0f, flat(1), OFF, none, OFF, none, none, 0.0f, 0, false},
    {"e1 +0.5 on a missing envelope halves", 0.8f, 0.75f, none, OFF, none, OFF, none, OFF, none, none, 0.4f, 0, false},
    {"e1 -0.5 on a missing envelope changes nothing", 0.8f, 0.25f, none, OFF, none, OFF, none, OFF, none, none, 0.8f, 0,
     false},
    {"e1 +0.5 on envelope 0.5", 0.8f, 0.75f, live(0.5f), OFF, none, OFF, none, OFF, none, none, 0.6f, 0, true},
    {"e1 -0.5 on envelope 0.25", 0.8f, 0.25f, live(0.25f), OFF, none, OFF, none, OFF, none, none, 0.7f, 0, true},
    {"e1 +1 follows an envelope ramp", 0.8f, 1.0f, live(0.0f, 1.0f), OFF, none, OFF, none, OFF, none, none, 0.0f, 0.8f,
     true},
    {"both envelopes live", 0.8f, 0.75f, live(0.5f), 1.0f, live(0.2f), OFF, none, OFF, none, none, 0.12f, 0, true},
    {"second envelope alone starts the signal", 0.8f, OFF, none, 0.75f, live(0.0f), OFF, none, OFF, none, none, 0.4f, 0,
     true},
    {"missing e2 +0.5 scales a signal", 0.8f, 0.75f, live(1.0f), 0.75f, flat(1), OFF, none, OFF, none, none, 0.4f, 0,
     true},
    {"missing e2 -0.5 leaves a signal", 0.8f, 0.75f, live(1.0f), 0.25f, none, OFF, none, OFF, none, none, 0.8f, 0,
     true},
    {"LFO +1 at full doubles and is bounded to 1", 0.8f, OFF, none, OFF, none, 1.0f, live(1), OFF, none, none, 1.0f, 0,
     true},
    {"LFO ramp at +0.5", 0.4f, OFF, none, OFF, none, 0.75f, live(-1.0f, 2.0f), OFF, none, none, 0.2f, 0.4f, true},
    {"both LFOs", 0.8f, OFF, none, OFF, none, 0.75f, live(-1), 0.0f, live(0.5f), none, 0.2f, 0, true},
    {"second LFO alone", 0.4f, OFF, none, OFF, none, OFF, none, 0.75f, live(0.5f), none, 0.5f, 0, true},
    {"flat LFO at full intensity is skipped", 0.8f, OFF, none, OFF, none, 1.0f, flat(1), OFF, none, none, 0.8f, 0,
     false},
    {"multiplier alone", 0.8f, OFF, none, OFF, none, OFF, none, OFF, none, live(0.5f), 0.4f, 0, true},
    {"flat multiplier changes nothing", 0.8f, OFF, none, OFF, none, OFF, none, OFF, none, flat(0), 0.8f, 0, false},
    {"envelope, LFO and multiplier", 0.8f, 0.75f, live(0.5f), OFF, none, 0.75f, live(1), OFF, none, live(0.5f), 0.45f,
     0, true},
    {"no lower bound", 0.8f, OFF, none, OFF, none, OFF, none, OFF, none, live(-1), -0.8f, 0, true},
    // Control values a host can deliver: finite ones are used as they are
    // (no clamp), NaN intensities are off, +-inf the ends 1 and 0.
    {"base NaN reads 0", NaN, OFF, none, OFF, none, OFF, none, OFF, none, none, 0.0f, 0, false},
    {"base +inf reads 1", INF, OFF, none, OFF, none, 1.0f, live(0.5f), OFF, none, none, 1.0f, 0, true},
    {"base -inf reads 0", -INF, OFF, none, OFF, none, 1.0f, live(0.5f), OFF, none, none, 0.0f, 0, true},
    {"stored 7 is e1 = 13: 0.8 (1 - 13)", 0.8f, 7.0f, none, OFF, none, OFF, none, OFF, none, none, -9.6f, 0, false},
    {"stored -3 is e1 = -7: 0.8 (-7 + 1)", 0.8f, -3.0f, live(1.0f), OFF, none, OFF, none, OFF, none, none, -4.8f, 0,
     true},
    {"base 1.5 is not clamped", 1.5f, OFF, none, OFF, none, OFF, none, OFF, none, none, 1.5f, 0, false},
    {"base 1.5 halved stays unclamped", 1.5f, 0.75f, none, OFF, none, OFF, none, OFF, none, none, 0.75f, 0, false},
    {"intensity NaN is off", 0.8f, NaN, none, NaN, live(0), NaN, live(1), -INF, live(1), none, 0.0f, 0, true},
};

// Runs the whole table against one node type. Each row gets its own rig and node, so no state or
// flag carries from one row to the next.
template <class NodeType>
void runCutoffCases()
{
    for (CutoffCase const& c : CUTOFF_CASES) {
        SCOPED_TRACE(c.label);
        ModulationRig rig;
        NodeType node(rig.globals(), rig.parent());
        rig.control(node.m_inPortValue, c.base);
        rig.control(node.m_inPortEg1Intensity, c.e1);
        rig.signal(node.m_inPortEg1, c.eg1);
        rig.control(node.m_inPortEg2Intensity, c.e2);
        rig.signal(node.m_inPortEg2, c.eg2);
        rig.control(node.m_inPortLfo1Intensity, c.l1);
        rig.signal(node.m_inPortLfo1, c.lfo1);
        rig.control(node.m_inPortLfo2Intensity, c.l2);
        rig.signal(node.m_inPortLfo2, c.lfo2);
        rig.signal(node.m_inPortMult, c.mult);
        float* out = node.m_outPort->getChannel(0);
        // The buffer holds 512 samples but only 256 are processed, which leaves room to catch
        // writes past the block.
        std::fill(out, out + 512, SENTINEL);
        // Preset to true, so an unmodulated row proves that process clears the flag rather than
        // leaving it as it was.
        node.m_outPort->setModulated(true);

        // Half the buffer. The slope term is still divided by 512, so a ramp covers only about
        // half its rise within this block.
        int const n = 256;
        node.process(n);

        ASSERT_EQ(node.m_outPort->isModulated(), c.modulated);
        // With the flag clear, only sample 0 carries the value, so the other samples are not
        // compared.
        if (!c.modulated) {
            EXPECT_NEAR(out[0], c.value, ARITHMETIC_TOLERANCE);
            continue;
        }
        for (int k = 0; k < n; ++k) {
            ASSERT_NEAR(out[k], c.value + c.slope * k / 512.0f, ARITHMETIC_TOLERANCE) << "sample " << k;
        }
        // Sample n = 256 is the first one past the block; it is checked only on the modulated
        // path.
        EXPECT_EQ(out[n], SENTINEL) << "wrote past the block";
    }
}

TEST(CutoffModulation, OutputAndFlagForSourcesAndIntensities)
{
    runCutoffCases<hx::CutoffModulation>();
}

// ResonanceModulation must give the same output and flag for every row, so its formulas cannot
// drift from the cutoff node's without failing here.
TEST(CutoffModulation, ResonanceModulationProcessesTheSame)
{
    runCutoffCases<hx::ResonanceModulation>();
}

// noteOn sets a factor from i = 2 x stored - 1 and v = velocity / 127: i (v - 1) + 1 when i is
// positive, else i v + 1. Stored 0.75 at velocity 0 gives 0.5 x (0 - 1) + 1 = 0.5. Stored 0.25 at
// velocity 127 gives -0.5 + 1 = 0.5. Velocity 127 - 63 = 64 at full intensity gives 64 / 127.
TEST(CutoffModulation, VelocityFactor)
{
    struct Case
    {
        float stored;
        // A long, so values outside 0..127 such as 300 and -5 reach noteOn and must come out
        // bounded to factors 1 and 0.
        long velocity;
        float factor;
    };
    Case const cases[] = {
        {1.0f, 0, 0.0f},
        {1.0f, 127, 1.0f},
        {0.0f, 127, 0.0f},
        {0.0f, 0, 1.0f},
        {OFF, 64, 1.0f},
        {0.75f, 0, 0.5f},
        {0.25f, 127, 0.5f},
        {1.0f, 127 - 127 / 2, 64.0f / 127.0f},
        // Out of the MIDI range or NaN: bounded, never more than the range gives.
        {1.0f, 300, 1.0f},
        {1.0f, -5, 0.0f},
        {NaN, 0, 1.0f},
        {-INF, 127, 0.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << " velocity " << c.velocity);
        ModulationRig rig;
        hx::CutoffModulation node(rig.globals(), rig.parent());
        // Before any note the factor is 1, so a node that has not played a note passes the base
        // through unscaled.
        EXPECT_EQ(node.getVelocityFactor(), 1.0f);
        // The velocity intensity is read at noteOn, so it has to be set before the call.
        rig.control(node.m_inPortVelocityIntensity, c.stored);
        rig.control(node.m_inPortValue, 0.8f);
        node.noteOn(c.velocity);
        EXPECT_NEAR(node.getVelocityFactor(), c.factor, ARITHMETIC_TOLERANCE);
        // The factor scales the base and lasts until the next note.
        for (int block = 0; block < 2; ++block) {
            // Two blocks with no new note: the factor from one noteOn must last across process
            // calls.
            node.process(64);
            EXPECT_FALSE(node.m_outPort->isModulated());
            // Only the base is wired, so the output stays an unmodulated constant of base times
            // factor, e.g. 0.8 x 0.5 = 0.4.
            EXPECT_NEAR(node.m_outPort->getValue(), 0.8f * c.factor, ARITHMETIC_TOLERANCE);
        }
    }
}

// noteOn asserts that the velocity intensity input is wired. EXPECT_DEATH matches the assertion
// text as a regular expression, which is why the parentheses are escaped.
TEST(CutoffModulationDeathTest, NoteOnNeedsTheVelocityIntensityWired)
{
    ModulationRig rig;
    hx::CutoffModulation node(rig.globals(), rig.parent());
    EXPECT_DEATH(node.noteOn(100), "failed assertion `m_inPortVelocityIntensity->isConnected\\(\\)'");
}

// Calls the two helpers directly on a 0..1 ramp while the output holds the constant 0.5.
// initSignal turns the constant into a signal and sets the flag; addSignal multiplies the samples
// already there and leaves the flag alone. At k = 256 (s = 0.5), init gives 0.5 x (0.25 + 0.5) =
// 0.375, then intensity -0.5 gives 0.375 x 0.75 = 0.28125.
TEST(CutoffModulation, InitAndAddSignal)
{
    ModulationRig rig;
    hx::CutoffModulation node(rig.globals(), rig.parent());
    hx::Port<float>* source = node.m_inPortEg1;
    // A ramp from 0 rising by 1 / 512 per sample, checked as s = k / 512.
    rig.signal(source, live(0.0f, 1.0f));
    // The constant that initSignal scales. The flag starts clear, so the test can see initSignal
    // set it.
    node.m_outPort->setValue(0.5f);
    node.m_outPort->setModulated(false);

    // Positive intensity: o * (i s + 1 - i).
    node.initSignal(source, 0.5f, 512);
    ASSERT_TRUE(node.m_outPort->isModulated());
    float const* out = node.m_outPort->getChannel(0);
    for (int k = 0; k < 512; ++k) {
        float const s = k / 512.0f;
        ASSERT_NEAR(out[k], 0.5f * (0.5f * s + 0.5f), ARITHMETIC_TOLERANCE) << k;
    }
    // Negative intensity: times (i s + 1); the flag stays as it was.
    node.m_outPort->setModulated(false);
    node.addSignal(source, -0.5f, 512);
    EXPECT_FALSE(node.m_outPort->isModulated());
    for (int k = 0; k < 512; ++k) {
        float const s = k / 512.0f;
        ASSERT_NEAR(out[k], 0.5f * (0.5f * s + 0.5f) * (1.0f - 0.5f * s), ARITHMETIC_TOLERANCE) << k;
    }
}

} // namespace
