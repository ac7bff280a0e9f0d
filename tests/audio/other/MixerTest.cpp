/*
 * Tests of a mixer that sums flagged mono inputs into a stereo output with gain and an equal-power
 * pan. Each test gets a fresh fixture whose output channels start filled with a stale marker, so
 * an unwritten sample shows up as that exact value. The helper `feed` fills an input's audio with
 * a ramp, flags it as modulated and sets its gain and pan. `process` is then called and the output
 * is read back through `left` and `right`. The tests cover the pan law, the overwrite of the
 * output by the first flagged input and the summing of later ones, the empty case, block bounds,
 * and out-of-range or NaN pans.
 */
#include "audio/other/Mixer.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using hx::Mixer;
using hx::Port;

// Compared exactly, so any sample the mixer wrote, even with the same value, would be detected.
float const kStale = 999.0f;

class MixerTest : public ::testing::Test
{
protected:
    MixerTest()
        : mixer(&globals, nullptr)
    {
        // Runs once per test, since gtest builds a new fixture for each test.
        float* left = mixer.m_outPort->getChannel(0);
        float* right = mixer.m_outPort->getChannel(1);
        std::fill(left, left + 512, kStale);
        std::fill(right, right + 512, kStale);
    }

    // Feeds a mono input: a signal of `scale` times a ramp from -1 to about +1.
    void feed(Port<float>* audio, Port<float>* gain, Port<float>* pan, float scale, float gainValue, float panValue)
    {
        // All 512 samples are written whatever block size is processed later. With `scale` 1,
        // sample 0 is -1, sample 256 is 0 and sample 511 is 255/256.
        float* in = audio->getChannel(0);
        for (int i = 0; i < 512; ++i) {
            in[i] = scale * static_cast<float>(i - 256) / 256.0f;
        }
        // The flag, not the sample values, makes the mixer use this input; see the test at 867.
        audio->setModulated(true);
        gain->setValue(gainValue);
        pan->setValue(panValue);
    }

    // Uses the same expression as `feed`, so the expected values match the input sample for
    // sample.
    static float ramp(int i, float scale) { return scale * static_cast<float>(i - 256) / 256.0f; }

    float left(int i) { return mixer.m_outPort->getChannel(0)[i]; }
    float right(int i) { return mixer.m_outPort->getChannel(1)[i]; }

    hx::Globals globals;
    Mixer mixer;
};

// Equal-power law scaled to unity at the centre: left = G sqrt(2 (1 - P)),
// right = G sqrt(2 P). Gains are rounded to float once: relative 1e-6 holds.
TEST_F(MixerTest, GainsAndPansFollowTheScaledEqualPowerLaw)
{
    for (float gain : {1.0f, 0.5f, 2.0f}) {
        for (float pan : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            feed(mixer.m_inPortAudio1, mixer.m_inPortGain1, mixer.m_inPortPan1, 1.0f, gain, pan);
            mixer.process(512);
            EXPECT_TRUE(mixer.m_outPort->isModulated());
            // For example, gain 1 and pan 0.25 give left sqrt(1.5) ≈ 1.2247 and right sqrt(0.5) ≈
            // 0.7071. Pan 0.5 gives 1 on both sides.
            double const leftGain = gain * std::sqrt(2.0 * (1.0 - pan));
            double const rightGain = gain * std::sqrt(2.0 * pan);
            for (int i : {0, 100, 255, 256, 511}) {
                double const in = ramp(i, 1.0f);
                // The absolute 1e-12 keeps sample 256, where the input is 0, from needing an exact
                // zero.
                EXPECT_NEAR(left(i), leftGain * in, 1e-6 * std::fabs(leftGain * in) + 1e-12)
                    << "gain " << gain << " pan " << pan << " sample " << i;
                EXPECT_NEAR(right(i), rightGain * in, 1e-6 * std::fabs(rightGain * in) + 1e-12)
                    << "gain " << gain << " pan " << pan << " sample " << i;
            }
        }
    }
}

TEST_F(MixerTest, TheFirstFlaggedInputInitialisesTheOutput)
{
    // Only input 2: written alone over stale contents, not added to them.
    feed(mixer.m_inPortAudio2, mixer.m_inPortGain2, mixer.m_inPortPan2, 1.0f, 1.0f, 0.5f);
    mixer.process(512);
    EXPECT_TRUE(mixer.m_outPort->isModulated());
    for (int i : {0, 300, 511}) {
        EXPECT_NEAR(left(i), ramp(i, 1.0f), 1e-6) << i;
        EXPECT_NEAR(right(i), ramp(i, 1.0f), 1e-6) << i;
    }
}

TEST_F(MixerTest, LaterFlaggedInputsAreAdded)
{
    // Inputs 1 and 3, gains 1 and 0.5, pans 0.5 and 0 (input 3 fully left):
    // left = in1 + 0.5 * 1.4142135 * in3, right = in1.
    feed(mixer.m_inPortAudio1, mixer.m_inPortGain1, mixer.m_inPortPan1, 1.0f, 1.0f, 0.5f);
    // At sample 0, in3 = 0.25, so left = -1 + 0.5 * 1.41421 * 0.25 ≈ -0.8232.
    feed(mixer.m_inPortAudio3, mixer.m_inPortGain3, mixer.m_inPortPan3, -0.25f, 0.5f, 0.0f);
    mixer.process(512);
    for (int i : {0, 17, 256, 511}) {
        double const in1 = ramp(i, 1.0f);
        double const in3 = ramp(i, -0.25f);
        EXPECT_NEAR(left(i), in1 + 0.5 * std::sqrt(2.0) * in3, 1e-6) << i;
        EXPECT_NEAR(right(i), in1, 1e-6) << i;
    }
}

TEST_F(MixerTest, NoFlaggedInputClearsTheFlagAndWritesNothing)
{
    // Set beforehand so the test shows that `process` clears the flag.
    mixer.m_outPort->setModulated(true);
    mixer.m_inPortGain1->setValue(1.0f);
    mixer.m_inPortAudio1->getChannel(0)[0] = 0.5f; // a value, but no signal
    mixer.process(512);
    EXPECT_FALSE(mixer.m_outPort->isModulated());
    EXPECT_EQ(left(0), kStale);
    EXPECT_EQ(right(511), kStale);
}

TEST_F(MixerTest, WritesOnlyTheSamplesOfTheBlock)
{
    feed(mixer.m_inPortAudio1, mixer.m_inPortGain1, mixer.m_inPortPan1, 1.0f, 1.0f, 0.5f);
    mixer.process(100);
    EXPECT_NEAR(left(99), ramp(99, 1.0f), 1e-6);
    EXPECT_EQ(left(100), kStale);
    EXPECT_EQ(right(100), kStale);
}

TEST_F(MixerTest, PansOutsideTheRangeAreClampedAndNaNCentres)
{
    struct PanCase
    {
        float pan;
        float effective;
    };
    float const inf = std::numeric_limits<float>::infinity();
    // NaN is expected to act as the centre, 0.5. Infinities clamp like any out-of-range value.
    for (PanCase const& c : {PanCase{std::numeric_limits<float>::quiet_NaN(), 0.5f}, PanCase{-0.5f, 0.0f},
                             PanCase{1.5f, 1.0f}, PanCase{-inf, 0.0f}, PanCase{inf, 1.0f}}) {
        // Through both the initialising and the adding path.
        feed(mixer.m_inPortAudio1, mixer.m_inPortGain1, mixer.m_inPortPan1, 1.0f, 1.0f, c.pan);
        feed(mixer.m_inPortAudio2, mixer.m_inPortGain2, mixer.m_inPortPan2, 1.0f, 1.0f, c.pan);
        mixer.process(512);
        // The two identical inputs give the factor 2. Sample 0 of the ramp is -1, so the outputs
        // there are the negated gains. For pan 1.5, clamped to 1, that is left 0 and right ≈
        // -2.828.
        double const leftGain = 2.0 * std::sqrt(2.0 * (1.0 - c.effective));
        double const rightGain = 2.0 * std::sqrt(2.0 * c.effective);
        for (int i = 0; i < 512; ++i) {
            ASSERT_TRUE(std::isfinite(left(i)) && std::isfinite(right(i))) << "pan " << c.pan << " sample " << i;
        }
        EXPECT_NEAR(left(0), -leftGain, 1e-6) << "pan " << c.pan;
        EXPECT_NEAR(right(0), -rightGain, 1e-6) << "pan " << c.pan;
    }
}

} // namespace
