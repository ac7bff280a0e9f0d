#include "audio/filter/FilterWrapper.h"

#include "FilterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using hxtest::kBlock;
using hxtest::kPi;
using hxtest::kSampleRate;
using hxtest::Svf;

class FilterWrapperTest : public ::testing::Test
{
protected:
    FilterWrapperTest()
        : wrapper(new hx::FilterWrapper(&rig.globals, &rig.root))
    {
    }

    void setControls(float type, float cutoff, float resonance)
    {
        wrapper->m_inPortType->setValue(type);
        wrapper->m_inPortCutoff->setValue(cutoff);
        wrapper->m_inPortResonance->setValue(resonance);
    }

    hxtest::StereoGain gainAt(int frequencyHz)
    {
        return hxtest::measureGain(*wrapper, wrapper->m_inPortAudio, wrapper->m_outPort, frequencyHz);
    }

    hxtest::FilterRig rig;
    std::unique_ptr<hx::FilterWrapper> wrapper;
};

// Analytic response of each type for the given controls. The second stage of
// a 24 dB cascade has no resonance input, hence q = 1.
std::complex<double> typeResponse(int type, float cutoff, float resonance, double omega)
{
    double const q = hxtest::svfQ(resonance);
    double const f = hxtest::svfF(cutoff, q);
    double const f2 = hxtest::svfF(cutoff, 1.0);
    double const a = hxtest::onePoleA(cutoff);
    switch (type) {
    case 0:
        return 1.0;
    case 1:
        return hxtest::onePoleLowResponse(a, omega);
    case 2:
        return 1.0 - hxtest::onePoleLowResponse(a, omega);
    case 3:
        return hxtest::svfResponse(Svf::Low, f, q, omega);
    case 4:
        return hxtest::svfResponse(Svf::High, f, q, omega);
    case 5:
        return hxtest::svfResponse(Svf::Band, f, q, omega);
    case 6:
        return hxtest::svfResponse(Svf::Peak, f, q, omega);
    case 7:
        return hxtest::svfResponse(Svf::Notch, f, q, omega);
    case 8:
        return hxtest::svfResponse(Svf::Low, f, q, omega) * hxtest::svfResponse(Svf::Low, f2, 1.0, omega);
    case 9:
        return hxtest::svfResponse(Svf::High, f, q, omega) * hxtest::svfResponse(Svf::High, f2, 1.0, omega);
    case 10:
        return hxtest::svfResponse(Svf::Band, f, q, omega) * hxtest::svfResponse(Svf::Band, f2, 1.0, omega);
    }
    return 0.0;
}

struct MagnitudeCase
{
    int type;
    float cutoff;
    float resonance;
    std::vector<int> frequenciesHz;
};

// Each type's steady-state gain against the transfer function of the discrete
// filter it implements. Tolerance: 1e-4 relative plus 2e-6 absolute. The
// samples are single precision (rounding ~6e-8 relative per sample, averaging
// out over the window), the recursion double; the slowest transient (q = 0.01
// at 951 Hz, time constant ~1500 samples) has decayed by e^-29 after the
// one-second settle. The absolute part covers stop-band and notch readings.
TEST_F(FilterWrapperTest, EveryTypeMatchesItsTransferFunction)
{
    float const fc951 = 0.5f; // 951.4 Hz
    std::vector<MagnitudeCase> const cases = {
        {0, fc951, 0.0f, {100, 1000, 15000}},
        {1, fc951, 0.0f, {100, 951, 8000}},
        {2, fc951, 0.0f, {100, 951, 8000}},
        {3, fc951, 0.5f, {200, 951, 5000}},
        {3, fc951, 1.0f, {500, 951, 2000}},
        {3, 1.0f, 0.0f, {1000, 7000, 15000}}, // f held at 0.99 by the stability clamp
        {4, fc951, 0.5f, {200, 951, 5000}},
        {5, fc951, 0.5f, {200, 951, 5000}},
        {6, fc951, 0.5f, {200, 951, 5000}},
        {7, fc951, 0.5f, {200, 951, 5000}},
        {8, fc951, 0.9f, {200, 951, 3000}},
        {8, fc951, 1.0f, {951}},
        {9, fc951, 0.9f, {200, 951, 3000}},
        {10, fc951, 0.5f, {200, 951, 3000}},
    };
    for (MagnitudeCase const& c : cases) {
        for (int hz : c.frequenciesHz) {
            wrapper->reset();
            setControls(static_cast<float>(c.type), c.cutoff, c.resonance);
            double const expected = std::abs(typeResponse(c.type, c.cutoff, c.resonance, 2.0 * kPi * hz / kSampleRate));
            hxtest::StereoGain const gain = gainAt(hz);
            double const tolerance = 1e-4 * expected + 2e-6;
            std::string const label = "type " + std::to_string(c.type) + " cutoff " + std::to_string(c.cutoff) +
                                      " resonance " + std::to_string(c.resonance) + " at " + std::to_string(hz) + " Hz";
            EXPECT_NEAR(gain.left, expected, tolerance) << label;
            EXPECT_NEAR(gain.right, expected, tolerance) << label;
        }
    }
}

// Against the ideal: the magnitudes the analogue prototypes give, where the
// discrete filters follow them (well below Nyquist).
TEST_F(FilterWrapperTest, MagnitudesFollowTheAnaloguePrototypes)
{
    // 2nd-order low-pass at its cutoff: |H| = 1/q. Cutoff 0 = 50 Hz; the
    // discrete version differs by O((pi fc / fs)^2) and by the sample delay's
    // phase, well under 1 %.
    for (float resonance : {0.0f, 0.5f, 0.8f}) {
        wrapper->reset();
        setControls(3.0f, 0.0f, resonance);
        EXPECT_NEAR(gainAt(50).left, 1.0 / (1.0 - resonance), 0.01 / (1.0 - resonance)) << resonance;
    }
    // One-pole low-pass at its cutoff: 1/sqrt(2), within 1 % for 50 Hz.
    wrapper->reset();
    setControls(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(gainAt(50).left, std::sqrt(0.5), 0.007);
    // Pass bands: unity well away from the cutoff.
    wrapper->reset();
    setControls(8.0f, 0.5f, 0.0f);
    EXPECT_NEAR(gainAt(20).left, 1.0, 1e-3);
    wrapper->reset();
    setControls(9.0f, 0.0f, 0.0f);
    EXPECT_NEAR(gainAt(5000).left, 1.0, 1e-2);
}

struct SlopeCase
{
    int type;
    float cutoff;
    int lowHz; // the octave lowHz .. 2 lowHz lies deep in the stop band
    double dbPerOctave;
};

// Stop-band slopes: 6 dB per pole pair order. The analogue asymptote is
// approached to O((fc/f)^2) or O((f/fc)^2), below 0.05 dB/octave at these
// ratios of 16 or more, and the discrete filters deviate from it by under
// 0.1 dB/octave below 2 kHz at 44.1 kHz; 0.3 dB/octave covers both.
TEST_F(FilterWrapperTest, StopBandSlopes)
{
    float const fc3200 = 6.0f / 8.5f; // 50 * 2^6 = 3200 Hz
    std::vector<SlopeCase> const cases = {
        {1, 0.0f, 800, -6.02},   {2, fc3200, 100, 6.02},   {3, 0.0f, 800, -12.04},
        {4, fc3200, 100, 12.04}, {5, 0.0f, 800, -6.02},    {8, 0.0f, 800, -24.08},
        {9, fc3200, 100, 24.08}, {10, fc3200, 100, 12.04}, {10, 0.0f, 800, -12.04},
    };
    for (SlopeCase const& c : cases) {
        wrapper->reset();
        setControls(static_cast<float>(c.type), c.cutoff, 0.0f);
        double const low = gainAt(c.lowHz).left;
        wrapper->reset();
        double const high = gainAt(2 * c.lowHz).left;
        EXPECT_NEAR(20.0 * std::log10(high / low), c.dbPerOctave, 0.3) << "type " << c.type;
    }
}

TEST_F(FilterWrapperTest, TypeTruncatesTowardsZero)
{
    // Reference: the one-pole high-pass's first sample after a reset is a x.
    double const a = hxtest::onePoleA(0.5f);
    for (float type : {2.0f, 2.9f}) {
        wrapper->reset();
        setControls(type, 0.5f, 0.0f);
        wrapper->m_inPortAudio->getChannel(0)[0] = 1.0f;
        wrapper->m_inPortAudio->getChannel(1)[0] = 1.0f;
        wrapper->m_inPortAudio->setModulated(true);
        wrapper->process(1);
        EXPECT_NEAR(wrapper->m_outPort->getChannel(0)[0], a, 1e-6) << type;
    }
}

// Fills the input with seeded noise, processes one block, returns the output.
std::vector<float> processNoiseBlock(hx::FilterWrapper& wrapper, std::mt19937& rng)
{
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int c = 0; c < 2; ++c) {
        float* in = wrapper.m_inPortAudio->getChannel(c);
        for (int i = 0; i < kBlock; ++i) {
            in[i] = noise(rng);
        }
    }
    wrapper.m_inPortAudio->setModulated(true);
    wrapper.process(kBlock);
    std::vector<float> out(wrapper.m_outPort->getChannel(0), wrapper.m_outPort->getChannel(0) + kBlock);
    out.insert(out.end(), wrapper.m_outPort->getChannel(1), wrapper.m_outPort->getChannel(1) + kBlock);
    return out;
}

// A host may deliver any float as the type: out-of-range values are bounded
// to the nearest end, NaN bypasses, and nothing stops.
TEST_F(FilterWrapperTest, TypeFromOutsideTheRangeIsBounded)
{
    float const inf = std::numeric_limits<float>::infinity();
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float type;
        float actsAs;
    };
    hx::FilterWrapper reference(&rig.globals, &rig.root);
    for (Row row : {Row{-0.5f, 0.0f}, Row{-1.0f, 0.0f}, Row{-1e9f, 0.0f}, Row{-inf, 0.0f}, Row{nan, 0.0f},
                    Row{10.5f, 10.0f}, Row{11.0f, 10.0f}, Row{1e9f, 10.0f}, Row{inf, 10.0f}}) {
        reference.reset();
        reference.m_inPortType->setValue(row.actsAs);
        wrapper->reset();
        setControls(row.type, 0.5f, 0.3f);
        reference.m_inPortCutoff->setValue(0.5f);
        reference.m_inPortResonance->setValue(0.3f);
        std::mt19937 rngA(7), rngB(7);
        for (int block = 0; block < 4; ++block) {
            std::vector<float> const out = processNoiseBlock(*wrapper, rngA);
            std::vector<float> const expected = processNoiseBlock(reference, rngB);
            ASSERT_EQ(out, expected) << "type " << row.type << " block " << block;
        }
    }
}

TEST_F(FilterWrapperTest, UnmodulatedInputLeavesOutputAlone)
{
    for (float type : {0.0f, 3.0f, 8.0f}) {
        setControls(type, 0.5f, 0.0f);
        float* out = wrapper->m_outPort->getChannel(0);
        out[0] = 0.125f;
        wrapper->m_outPort->setModulated(true);
        wrapper->m_inPortAudio->getChannel(0)[0] = 1.0f;
        wrapper->m_inPortAudio->setModulated(false);
        wrapper->process(kBlock);
        EXPECT_FALSE(wrapper->m_outPort->isModulated());
        EXPECT_EQ(out[0], 0.125f);
    }
}

// A detour through type 8 runs the first low-pass stage like type 3 does, so
// coming back to 3 continues exactly where an uninterrupted type 3 would be;
// the second stage only joins in.
TEST_F(FilterWrapperTest, CascadeSharesItsFirstStageWithThe12DbType)
{
    hx::FilterWrapper reference(&rig.globals, &rig.root);
    reference.m_inPortCutoff->setValue(0.4f);
    reference.m_inPortResonance->setValue(0.6f);
    reference.m_inPortType->setValue(3.0f);
    setControls(3.0f, 0.4f, 0.6f);
    std::mt19937 rngA(3), rngB(3);
    for (float type : {3.0f, 8.0f, 8.0f, 3.0f, 3.0f}) {
        wrapper->m_inPortType->setValue(type);
        std::vector<float> const out = processNoiseBlock(*wrapper, rngA);
        std::vector<float> const expected = processNoiseBlock(reference, rngB);
        if (type == 3.0f) {
            EXPECT_EQ(out, expected);
        } else {
            EXPECT_NE(out, expected);
        }
    }
}

TEST_F(FilterWrapperTest, ResetClearsEveryChild)
{
    for (int type = 1; type <= 10; ++type) {
        setControls(static_cast<float>(type), 0.5f, 0.5f);
        std::mt19937 rng(type);
        processNoiseBlock(*wrapper, rng);
        wrapper->reset();
        float* inL = wrapper->m_inPortAudio->getChannel(0);
        float* inR = wrapper->m_inPortAudio->getChannel(1);
        std::fill(inL, inL + kBlock, 0.0f);
        std::fill(inR, inR + kBlock, 0.0f);
        wrapper->process(kBlock);
        for (int i = 0; i < kBlock; ++i) {
            ASSERT_EQ(wrapper->m_outPort->getChannel(0)[i], 0.0f) << "type " << type;
            ASSERT_EQ(wrapper->m_outPort->getChannel(1)[i], 0.0f) << "type " << type;
        }
    }
}

} // namespace
