#include "audio/filter/OnePoleHp.h"
#include "audio/filter/OnePoleLp.h"

#include "FilterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using hxtest::kBlock;

class OnePoleTest : public ::testing::Test
{
protected:
    void feedConstant(hx::OnePole& filter, float value)
    {
        for (int c = 0; c < 2; ++c) {
            float* in = filter.m_inPortAudio->getChannel(c);
            std::fill(in, in + kBlock, value);
        }
        filter.m_inPortAudio->setModulated(true);
    }

    hxtest::FilterRig rig;
};

// a = exp(-2 pi 50 / 44100) = 0.992902 at cutoff 0; from rest a unit step
// gives 1 - a^(n+1) at sample n. The state is double, so the only error is
// the output's rounding to float (half an ulp, < 6e-8).
TEST_F(OnePoleTest, LowPassStepResponse)
{
    double const a = std::exp(-2.0 * hxtest::kPi * 50.0 / 44100.0);
    EXPECT_NEAR(a, 0.992902, 5e-7);
    EXPECT_NEAR(hxtest::onePoleA(0.0f), a, 1e-15);
    hx::OnePoleLp lp(&rig.globals, &rig.root);
    lp.m_inPortCutoff->setValue(0.0f);
    for (int block = 0; block < 3; ++block) {
        feedConstant(lp, 1.0f);
        lp.process(kBlock);
        for (int i = 0; i < kBlock; ++i) {
            double const expected = 1.0 - std::pow(a, block * kBlock + i + 1);
            ASSERT_NEAR(lp.m_outPort->getChannel(0)[i], expected, 6e-8) << block * kBlock + i;
            ASSERT_NEAR(lp.m_outPort->getChannel(1)[i], expected, 6e-8) << block * kBlock + i;
        }
    }
}

// The high-pass is the input minus the low-pass state: a step of 1 gives
// a^(n+1), so the first sample after a reset is a and the output decays to 0.
TEST_F(OnePoleTest, HighPassStepResponse)
{
    hx::OnePoleHp hp(&rig.globals, &rig.root);
    for (float cutoff : {0.0f, 0.5f, 1.0f}) {
        double const a = hxtest::onePoleA(cutoff);
        hp.m_inPortCutoff->setValue(cutoff);
        feedConstant(hp, 1.0f);
        hp.process(kBlock);
        hp.reset();
        hp.process(kBlock);
        for (int i = 0; i < kBlock; ++i) {
            ASSERT_NEAR(hp.m_outPort->getChannel(0)[i], std::pow(a, i + 1), 1.2e-7) << cutoff << " at " << i;
        }
    }
}

// A per-sample cutoff takes effect at its sample: switching from cutoff 0 to
// cutoff 1 at sample 100 continues the recursion with the new coefficient.
TEST_F(OnePoleTest, ModulatedCutoffIsReadPerSample)
{
    hx::OnePoleLp lp(&rig.globals, &rig.root);
    float* cutoff = lp.m_inPortCutoff->getChannel(0);
    for (int i = 0; i < kBlock; ++i) {
        cutoff[i] = i < 100 ? 0.0f : 1.0f;
    }
    lp.m_inPortCutoff->setModulated(true);
    feedConstant(lp, 1.0f);
    lp.process(kBlock);
    double const a0 = hxtest::onePoleA(0.0f);
    double const a1 = hxtest::onePoleA(1.0f);
    double const at99 = 1.0 - std::pow(a0, 100);
    for (int i = 100; i < 110; ++i) {
        double const expected = 1.0 - (1.0 - at99) * std::pow(a1, i - 99);
        EXPECT_NEAR(lp.m_outPort->getChannel(1)[i], expected, 6e-8) << i;
    }
}

// Only sample 0 of an unmodulated cutoff port counts.
TEST_F(OnePoleTest, UnmodulatedCutoffReadOncePerBlock)
{
    hx::OnePoleLp lp(&rig.globals, &rig.root);
    float* cutoff = lp.m_inPortCutoff->getChannel(0);
    std::fill(cutoff, cutoff + kBlock, 1.0f);
    cutoff[0] = 0.0f;
    feedConstant(lp, 1.0f);
    lp.process(kBlock);
    EXPECT_NEAR(lp.m_outPort->getChannel(0)[kBlock - 1], 1.0 - std::pow(hxtest::onePoleA(0.0f), kBlock), 6e-8);
}

// The base class has no response of its own and writes nothing.
TEST_F(OnePoleTest, PlainOnePoleProcessesNothing)
{
    struct Plain : hx::OnePole
    {
        using OnePole::OnePole;
    } plain(&rig.globals, &rig.root);
    plain.m_outPort->getChannel(0)[0] = 0.25f;
    feedConstant(plain, 1.0f);
    plain.process(kBlock);
    EXPECT_EQ(plain.m_outPort->getChannel(0)[0], 0.25f);
}

} // namespace
