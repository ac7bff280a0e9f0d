#include "audio/filter/ParameterSmoother.h"

#include "FilterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using hxtest::kBlock;

void feed(hx::ParameterSmoother& smoother, float value, bool modulated)
{
    float* in = smoother.m_inPort->getChannel(0);
    std::fill(in, in + kBlock, value);
    smoother.m_inPort->setModulated(modulated);
}

// From rest, a constant input v settles as v (1 - a^(n+1)) at sample n, with
// a = exp(-2 pi fc / fs): 0.99290152 for cutoff 0 (50 Hz), 0.87323843 for
// 0.5 (951.37 Hz), 0.07584310 for 1 (18101.93 Hz) at 44100 Hz. The recursion
// is double; the output is rounded to float (< 6e-8 at these levels).
TEST(ParameterSmoother, SettlesGeometrically)
{
    struct Row
    {
        float cutoff;
        double a;
    };
    for (Row row : {Row{0.0f, 0.99290152}, Row{0.5f, 0.87323843}, Row{1.0f, 0.07584310}}) {
        hxtest::FilterRig rig;
        // The quoted values are rounded to 8 decimals.
        double const a = hxtest::onePoleA(row.cutoff);
        EXPECT_NEAR(a, row.a, 5e-9);
        hx::ParameterSmoother smoother(&rig.globals, &rig.root, row.cutoff);
        for (int block = 0; block < 2; ++block) {
            feed(smoother, 1.0f, true);
            smoother.process(kBlock);
            EXPECT_TRUE(smoother.m_outPort->isModulated());
            float const* out = smoother.m_outPort->getChannel(0);
            for (int i = 0; i < kBlock; ++i) {
                double const expected = 1.0 - std::pow(a, block * kBlock + i + 1);
                ASSERT_NEAR(out[i], expected, 6e-8) << row.cutoff << " at " << block * kBlock + i;
            }
        }
    }
    // At 50 Hz the first sample is 1 - a = 0.0070985.
    hxtest::FilterRig rig;
    hx::ParameterSmoother slow(&rig.globals, &rig.root, 0.0f);
    feed(slow, 1.0f, true);
    slow.process(kBlock);
    EXPECT_NEAR(slow.m_outPort->getChannel(0)[0], 0.0070985, 1e-7);
}

// A constant passes straight through, unmodulated, and leaves the memory
// alone: the next modulated block resumes where the last one stopped.
TEST(ParameterSmoother, ConstantPassesThroughAndStateResumes)
{
    hxtest::FilterRig rig;
    hx::ParameterSmoother smoother(&rig.globals, &rig.root, 0.5f);
    double const a = hxtest::onePoleA(0.5f);

    feed(smoother, 1.0f, true);
    smoother.process(kBlock);
    double const state = 1.0 - std::pow(a, kBlock);

    feed(smoother, 0.3f, false);
    smoother.process(kBlock);
    EXPECT_FALSE(smoother.m_outPort->isModulated());
    EXPECT_EQ(smoother.m_outPort->getValue(), 0.3f);

    feed(smoother, 0.0f, true);
    smoother.process(kBlock);
    EXPECT_TRUE(smoother.m_outPort->isModulated());
    EXPECT_NEAR(smoother.m_outPort->getChannel(0)[0], a * state, 6e-8);
}

} // namespace
