/*
 * Tests for four small signal nodes and one envelope-to-multiplier chain. Each test fills input
 * ports with ramps through fill, calls process, then checks chosen samples and the output port's
 * modulated flag. Nodes are built with a null parent, except in the last test, where an Eg and a
 * Mult2Arrays share a root and are connected.
 */
#include "audio/other/Add2Stereo.h"
#include "audio/other/Mult2Arrays.h"
#include "audio/other/StereoMultScaled.h"
#include "audio/other/Toggle2Ins.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using hx::Port;

// Writes offset + 10·c + step·i to every sample of every channel, over the whole channel size and
// not only a block. The 10·c term tells channels apart: offset 1, step 0.5, channel 1, sample 2
// gives 1 + 10 + 1 = 12.
void fill(Port<float>* port, float offset, float step)
{
    for (int c = 0; c < port->getChannelCount(); ++c) {
        float* samples = port->getChannel(static_cast<unsigned int>(c));
        for (int i = 0; i < port->getChannelSize(); ++i) {
            samples[i] = offset + 10.0f * static_cast<float>(c) + step * static_cast<float>(i);
        }
    }
}

TEST(Add2Stereo, AddsBothChannelsAndLeavesTheFlagsAlone)
{
    hx::Globals globals;
    hx::Add2Stereo add(&globals, nullptr);
    // The inputs are 1 + 10c + 0.5i and -3 + 10c + 0.25i, so their sum is -2 + 20c + 0.75i, the
    // expected value below.
    fill(add.m_inPortAudio1, 1.0f, 0.5f);
    fill(add.m_inPortAudio2, -3.0f, 0.25f);
    // Cleared before process so that the check at the end shows that process does not set the
    // output flag.
    add.m_outPort->setModulated(false);
    add.process(512);
    for (unsigned int c = 0; c < 2; ++c) {
        for (int i : {0, 1, 511}) {
            // Sums of small multiples of 1/4: exact in float.
            EXPECT_EQ(add.m_outPort->getChannel(c)[i], -2.0f + 20.0f * c + 0.75f * i) << c << " " << i;
        }
    }
    EXPECT_FALSE(add.m_outPort->isModulated());
}

TEST(Mult2Arrays, MultipliesOnlyWhenBothInputsCarryASignal)
{
    struct FlagCase
    {
        bool first;
        bool second;
    };
    for (FlagCase const& c :
         {FlagCase{true, true}, FlagCase{true, false}, FlagCase{false, true}, FlagCase{false, false}}) {
        hx::Globals globals;
        hx::Mult2Arrays mult(&globals, nullptr);
        fill(mult.m_inPort1, 0.5f, 0.5f);
        fill(mult.m_inPort2, 2.0f, -0.25f);
        mult.m_inPort1->setModulated(c.first);
        mult.m_inPort2->setModulated(c.second);
        float* out = mult.m_outPort->getChannel(0);
        // The output is pre-filled with 7, so a node that skips the multiplication leaves 7
        // visible.
        std::fill(out, out + 512, 7.0f);
        // Set to the opposite of the expected flag, so the check below proves that process writes
        // the flag in every one of the four cases.
        mult.m_outPort->setModulated(!(c.first && c.second));
        mult.process(512);
        bool const both = c.first && c.second;
        EXPECT_EQ(mult.m_outPort->isModulated(), both) << c.first << c.second;
        for (int i : {0, 3, 511}) {
            // Sample 3, for example: (0.5 + 1.5) · (2 - 0.75) = 2 · 1.25 = 2.5.
            float const expected = both ? (0.5f + 0.5f * i) * (2.0f - 0.25f * i) : 7.0f;
            EXPECT_EQ(out[i], expected) << c.first << c.second << " sample " << i;
        }
    }
}

// g = (m + 1) / 2: -1 silences, 0 halves, +1 passes; exact in float for these m.
TEST(StereoMultScaled, AConstantControlScalesTheWholeBlockFromSampleZero)
{
    for (float control : {-1.0f, 0.0f, 1.0f, 0.5f}) {
        hx::Globals globals;
        hx::StereoMultScaled node(&globals, nullptr);
        fill(node.m_inPortAudio, 1.0f, 0.5f);
        float* mod = node.m_inPortMod->getChannel(0);
        // With control 0.5 the gain is 0.75, so channel 1, sample 1 must be 0.75 · 11.5 = 8.625. A
        // read of a stale 7 would give a gain of 4 instead.
        std::fill(mod, mod + 512, 7.0f); // stale: must not be read
        mod[0] = control;
        node.process(512);
        float const gain = (control + 1.0f) * 0.5f;
        for (unsigned int c = 0; c < 2; ++c) {
            for (int i : {0, 1, 511}) {
                EXPECT_EQ(node.m_outPort->getChannel(c)[i], gain * (1.0f + 10.0f * c + 0.5f * i))
                    << "control " << control << " channel " << c << " sample " << i;
            }
        }
    }
}

TEST(StereoMultScaled, AModulatedControlScalesSampleBySample)
{
    hx::Globals globals;
    hx::StereoMultScaled node(&globals, nullptr);
    fill(node.m_inPortAudio, 2.0f, 0.0f); // left 2, right 12
    float* mod = node.m_inPortMod->getChannel(0);
    float const controls[] = {-1.0f, 0.0f, 1.0f, 0.5f};
    for (int i = 0; i < 512; ++i) {
        // The controls repeat every four samples, so sample i must get the gain (m + 1) / 2 of
        // controls[i % 4].
        mod[i] = controls[i % 4];
    }
    node.m_inPortMod->setModulated(true);
    node.process(512);
    // The gains that (m + 1) / 2 gives for -1, 0, 1 and 0.5; for example, left sample 3 is 2 ·
    // 0.75 = 1.5.
    float const gains[] = {0.0f, 0.5f, 1.0f, 0.75f};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(node.m_outPort->getChannel(0)[i], 2.0f * gains[i % 4]) << i;
        EXPECT_EQ(node.m_outPort->getChannel(1)[i], 12.0f * gains[i % 4]) << i;
    }
}

class Toggle2InsTest : public ::testing::Test
{
protected:
    Toggle2InsTest()
        : toggle(&globals, nullptr)
    {
        // Input 1 is 1 + 10c + i and input 2 is -1 + 10c - i, so sign · (1 + i) + 10c matches
        // whichever input was copied.
        fill(toggle.m_inPortAudio1, 1.0f, 1.0f);
        fill(toggle.m_inPortAudio2, -1.0f, -1.0f);
    }
    hx::Globals globals;
    hx::Toggle2Ins toggle;
};

TEST_F(Toggle2InsTest, CopiesTheFlaggedInputWholeAndLeavesTheOutputFlag)
{
    // Input 2 runs first, so the second pass also shows that input 1 overwrites every sample input
    // 2 left in the output.
    for (int flagged : {2, 1}) {
        toggle.m_inPortAudio1->setModulated(flagged == 1);
        toggle.m_inPortAudio2->setModulated(flagged == 2);
        toggle.m_outPort->setModulated(false);
        toggle.process(64);
        float const sign = flagged == 1 ? 1.0f : -1.0f;
        for (unsigned int c = 0; c < 2; ++c) {
            // The whole channel, not only the block's 64 samples.
            for (int i : {0, 63, 64, 511}) {
                EXPECT_EQ(toggle.m_outPort->getChannel(c)[i], sign * (1.0f + i) + 10.0f * c)
                    << "input " << flagged << " channel " << c << " sample " << i;
            }
        }
        EXPECT_FALSE(toggle.m_outPort->isModulated());
    }
}

using Toggle2InsDeathTest = Toggle2InsTest;

TEST_F(Toggle2InsDeathTest, ExactlyOneInputMustCarryASignal)
{
    toggle.m_inPortAudio1->setModulated(true);
    toggle.m_inPortAudio2->setModulated(true);
    // Both flagged and neither flagged must abort. The parentheses are escaped because the death
    // test matches the message as a regular expression.
    EXPECT_DEATH(toggle.process(512),
                 "failed assertion `m_inPortAudio1->isModulated\\(\\) != m_inPortAudio2->isModulated\\(\\)'");
    toggle.m_inPortAudio1->setModulated(false);
    toggle.m_inPortAudio2->setModulated(false);
    EXPECT_DEATH(toggle.process(512),
                 "failed assertion `m_inPortAudio1->isModulated\\(\\) != m_inPortAudio2->isModulated\\(\\)'");
}

} // namespace

#include "audio/other/Eg.h"

namespace {

// Nodes wired as siblings under one root: the envelope's output gates a
// control signal only while the envelope runs.
TEST(SignalNodes, AFinishedEnvelopeStopsTheProductOfItsSignal)
{
    hx::Globals globals;
    hx::AudioNode root(&globals, nullptr);
    hx::Eg eg(&globals, &root);
    hx::Mult2Arrays mult(&globals, &root);
    // The envelope's out port feeds the multiplier's first input; the second input is a constant
    // 0.5 flagged modulated.
    eg.m_outPort->connect(mult.m_inPort1, false);
    std::fill(mult.m_inPort2->getChannel(0), mult.m_inPort2->getChannel(0) + 512, 0.5f);
    mult.m_inPort2->setModulated(true);

    // Attack 0, sustain 1: the level is the velocity at once; release 0 ends
    // after one sample.
    eg.m_inPortSustain->setValue(1.0f);
    eg.noteOn(0.8f, 0);
    eg.process(512);
    mult.process(512);
    EXPECT_TRUE(mult.m_outPort->isModulated());
    // Velocity 0.8 at sustain 1 times 0.5 gives 0.4.
    EXPECT_EQ(mult.m_outPort->getChannel(0)[511], 0.4f);

    eg.noteOff(0);
    eg.process(512);
    // Two blocks after noteOff: the test expects the envelope to have finished and its output to
    // be unflagged by then. Like the unflagged cases above, the multiplier then clears its own
    // flag.
    eg.process(512);
    mult.process(512);
    EXPECT_FALSE(mult.m_outPort->isModulated());
}

} // namespace
