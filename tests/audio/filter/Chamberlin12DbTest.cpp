#include "audio/filter/Chamberlin12DbBp.h"
#include "audio/filter/Chamberlin12DbHp.h"
#include "audio/filter/Chamberlin12DbLp.h"
#include "audio/filter/Chamberlin12DbNotch.h"
#include "audio/filter/Chamberlin12DbPeak.h"
#include "audio/other/AudioMath.h"

#include "FilterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

using hxtest::kBlock;
using hxtest::kPi;

// Opens the coefficients for inspection.
class ProbeLp : public hx::Chamberlin12DbLp
{
public:
    using Chamberlin12DbLp::Chamberlin12DbLp;
    using Chamberlin12DbLp::m_f;
    using Chamberlin12DbLp::m_q;
};

// Reads its resonance whether or not the port is connected.
class ProbePeak : public hx::Chamberlin12DbPeak
{
public:
    using Chamberlin12DbPeak::Chamberlin12DbPeak;
    using Chamberlin12DbPeak::m_f;
};

class Chamberlin12DbTest : public ::testing::Test
{
protected:
    // Feeds the filter's audio input and its controls; a resonance that is to
    // be modulated comes through a port of the root, as from a modulation node.
    void feed(hx::Chamberlin12Db& filter, std::vector<float> const& left, std::vector<float> const& right)
    {
        std::copy(left.begin(), left.end(), filter.m_inPortAudio->getChannel(0));
        std::copy(right.begin(), right.end(), filter.m_inPortAudio->getChannel(1));
        filter.m_inPortAudio->setModulated(true);
    }

    std::vector<float> output(hx::Chamberlin12Db& filter, int channel, int n)
    {
        float const* out = filter.m_outPort->getChannel(channel);
        return std::vector<float>(out, out + n);
    }

    hxtest::FilterRig rig;
};

TEST_F(Chamberlin12DbTest, DampingFromResonance)
{
    ProbeLp filter(&rig.globals, &rig.root);
    struct Row
    {
        float resonance;
        double q;
    };
    for (Row row : {Row{0.0f, 1.0}, Row{0.5f, 0.5}, Row{0.99f, static_cast<double>(1.0f - 0.99f)},
                    Row{0.995f, static_cast<double>(0.01f)}, Row{1.0f, static_cast<double>(0.01f)}, Row{-0.5f, 1.5}}) {
        filter.setParameters(0.0f, row.resonance);
        EXPECT_EQ(filter.m_q, row.q) << row.resonance;
    }
    // The threshold is a strict comparison in single precision.
    filter.setParameters(0.0f, 0.99f);
    EXPECT_EQ(filter.m_q, 0.009999990463256836);
    filter.setParameters(0.0f, 1.0f);
    EXPECT_EQ(filter.m_q, 0.009999999776482582);
}

TEST_F(Chamberlin12DbTest, FrequencyCoefficientAndStabilityClamp)
{
    ProbeLp filter(&rig.globals, &rig.root);
    // Cutoff 0 = 50 Hz: f = 2 sin(pi 50 / 44100), unclamped.
    filter.setParameters(0.0f, 0.0f);
    EXPECT_DOUBLE_EQ(filter.m_f, 2.0 * std::sin(kPi * 50.0 / 44100.0));
    // Cutoff 1 = 18101.9 Hz: 2 sin(x) = 1.9214 exceeds 2 - q = 1 and is held
    // at 0.99; with q = 0.01 it stays below 1.99 and is kept.
    filter.setParameters(1.0f, 0.0f);
    EXPECT_EQ(filter.m_f, 1.0 - static_cast<double>(0.01f));
    filter.setParameters(1.0f, 1.0f);
    EXPECT_NEAR(filter.m_f, 1.9214, 1e-4);
    EXPECT_DOUBLE_EQ(filter.m_f, 2.0 * std::sin(kPi * hxtest::cutoffHz(1.0) / 44100.0));
    // fs / 6 = 7350 Hz is where 2 sin() reaches 1: just below it f < 0.99 is
    // kept, just above it is held.
    double const x7350 = std::log2(7350.0 / 50.0) / 8.5;
    filter.setParameters(static_cast<float>(x7350 - 0.01), 0.0f);
    EXPECT_LT(filter.m_f, 0.99);
    filter.setParameters(static_cast<float>(x7350 + 0.001), 0.0f);
    EXPECT_EQ(filter.m_f, 1.0 - static_cast<double>(0.01f));
}

// After reset the first sample of input x gives low 0, high x, band f x.
TEST_F(Chamberlin12DbTest, FirstSampleAfterReset)
{
    hx::Chamberlin12DbLp lp(&rig.globals, &rig.root);
    hx::Chamberlin12DbHp hp(&rig.globals, &rig.root);
    hx::Chamberlin12DbBp bp(&rig.globals, &rig.root);
    double const f = hxtest::svfF(0.5f, 1.0);
    for (hx::Chamberlin12Db* filter : {static_cast<hx::Chamberlin12Db*>(&lp), static_cast<hx::Chamberlin12Db*>(&hp),
                                       static_cast<hx::Chamberlin12Db*>(&bp)}) {
        filter->m_inPortCutoff->setValue(0.5f);
        feed(*filter, std::vector<float>(kBlock, 0.7f), std::vector<float>(kBlock, -0.7f));
        filter->process(kBlock);
        filter->reset();
        filter->process(1);
    }
    EXPECT_EQ(lp.m_outPort->getChannel(0)[0], 0.0f);
    EXPECT_EQ(hp.m_outPort->getChannel(0)[0], 0.7f);
    EXPECT_EQ(hp.m_outPort->getChannel(1)[0], -0.7f);
    EXPECT_FLOAT_EQ(bp.m_outPort->getChannel(0)[0], static_cast<float>(f * 0.7f));
    EXPECT_FLOAT_EQ(bp.m_outPort->getChannel(1)[0], static_cast<float>(-f * 0.7f));
}

// DC response: low-pass 1, high-pass and band-pass 0 (both have a zero at z = 1).
TEST_F(Chamberlin12DbTest, ConstantInputSettles)
{
    hx::Chamberlin12DbLp lp(&rig.globals, &rig.root);
    hx::Chamberlin12DbHp hp(&rig.globals, &rig.root);
    hx::Chamberlin12DbBp bp(&rig.globals, &rig.root);
    struct Row
    {
        hx::Chamberlin12Db* filter;
        float settled;
    };
    for (Row row : {Row{&lp, 1.0f}, Row{&hp, 0.0f}, Row{&bp, 0.0f}}) {
        row.filter->m_inPortCutoff->setValue(0.5f);
        for (int block = 0; block < 20; ++block) {
            feed(*row.filter, std::vector<float>(kBlock, 1.0f), std::vector<float>(kBlock, 1.0f));
            row.filter->process(kBlock);
        }
        // q = 1 at 951 Hz: time constant 2 / (q f) ~ 15 samples; 10240 samples
        // later only float rounding is left.
        EXPECT_NEAR(row.filter->m_outPort->getChannel(0)[kBlock - 1], row.settled, 1e-6);
        EXPECT_NEAR(row.filter->m_outPort->getChannel(1)[kBlock - 1], row.settled, 1e-6);
    }
}

// Low-, high- and band-pass treat an unconnected resonance port as 0 (the
// second stages of the cascades rely on it); notch and peak read it anyway.
TEST_F(Chamberlin12DbTest, UnconnectedResonancePort)
{
    hx::Chamberlin12DbBp bp(&rig.globals, &rig.root);
    hx::Chamberlin12DbBp bpReference(&rig.globals, &rig.root);
    hx::Chamberlin12DbNotch notch(&rig.globals, &rig.root);
    hx::Chamberlin12DbNotch notchReference(&rig.globals, &rig.root);
    hx::Port<float>* rootResonance = rig.root.createInPort(1, kBlock);
    rootResonance->connect(bpReference.m_inPortResonance, true);
    rootResonance->connect(notchReference.m_inPortResonance, true);

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> left(kBlock), right(kBlock);
    for (int i = 0; i < kBlock; ++i) {
        left[i] = noise(rng);
        right[i] = noise(rng);
    }
    for (hx::Chamberlin12Db* filter : std::vector<hx::Chamberlin12Db*>{&bp, &bpReference, &notch, &notchReference}) {
        filter->m_inPortCutoff->setValue(0.5f);
        feed(*filter, left, right);
    }
    bp.m_inPortResonance->setValue(0.8f);
    notch.m_inPortResonance->setValue(0.8f);

    rootResonance->setValue(0.0f);
    bp.process(kBlock);
    bpReference.process(kBlock);
    EXPECT_EQ(output(bp, 0, kBlock), output(bpReference, 0, kBlock));

    rootResonance->setValue(0.8f);
    notch.process(kBlock);
    notchReference.process(kBlock);
    EXPECT_EQ(output(notch, 1, kBlock), output(notchReference, 1, kBlock));
}

// Controls that change at sample 256 within one modulated block give exactly
// what two unmodulated half blocks give, for every response and every
// combination of modulated controls: the per-sample coefficients are the
// per-block ones, and the variant is chosen by the flags.
template <class Response>
void checkModulatedMatchesBlockwise()
{
    // Nodes record their parent; each filter below gets its own root.
    hxtest::FilterRig rig;
    int const half = kBlock / 2;
    float const cutoffs[2] = {0.3f, 0.9f};
    float const resonances[2] = {0.2f, 0.97f};
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> left(kBlock), right(kBlock);
    for (int i = 0; i < kBlock; ++i) {
        left[i] = noise(rng);
        right[i] = noise(rng);
    }

    Response reference(&rig.globals, &rig.root);
    hx::Port<float>* referenceResonance = rig.root.createInPort(1, kBlock);
    referenceResonance->connect(reference.m_inPortResonance, true);
    std::vector<float> expectedLeft, expectedRight;
    for (int part = 0; part < 2; ++part) {
        std::copy(left.begin() + part * half, left.begin() + (part + 1) * half, reference.m_inPortAudio->getChannel(0));
        std::copy(right.begin() + part * half, right.begin() + (part + 1) * half,
                  reference.m_inPortAudio->getChannel(1));
        reference.m_inPortCutoff->setValue(cutoffs[part]);
        referenceResonance->setValue(resonances[part]);
        reference.process(half);
        expectedLeft.insert(expectedLeft.end(), reference.m_outPort->getChannel(0),
                            reference.m_outPort->getChannel(0) + half);
        expectedRight.insert(expectedRight.end(), reference.m_outPort->getChannel(1),
                             reference.m_outPort->getChannel(1) + half);
    }

    for (int mode = 1; mode < 4; ++mode) {
        bool const cutoffModulated = (mode & 1) != 0;
        bool const resonanceModulated = (mode & 2) != 0;
        hxtest::FilterRig modeRig;
        Response filter(&modeRig.globals, &modeRig.root);
        hx::Port<float>* resonance = modeRig.root.createInPort(1, kBlock);
        resonance->connect(filter.m_inPortResonance, true);
        float* cutoffSamples = filter.m_inPortCutoff->getChannel(0);
        float* resonanceSamples = resonance->getChannel(0);
        for (int i = 0; i < kBlock; ++i) {
            cutoffSamples[i] = cutoffModulated ? cutoffs[i / half] : cutoffs[0];
            resonanceSamples[i] = resonanceModulated ? resonances[i / half] : resonances[0];
        }
        filter.m_inPortCutoff->setModulated(cutoffModulated);
        resonance->setModulated(resonanceModulated);
        std::copy(left.begin(), left.end(), filter.m_inPortAudio->getChannel(0));
        std::copy(right.begin(), right.end(), filter.m_inPortAudio->getChannel(1));
        filter.process(half);
        // Second call: modulated samples shifted down to the start; an
        // unmodulated control changes between the calls, as a block-rate
        // control does.
        for (int i = 0; i < half; ++i) {
            if (cutoffModulated) {
                cutoffSamples[i] = cutoffSamples[i + half];
            }
            if (resonanceModulated) {
                resonanceSamples[i] = resonanceSamples[i + half];
            }
        }
        if (!cutoffModulated) {
            cutoffSamples[0] = cutoffs[1];
        }
        if (!resonanceModulated) {
            resonanceSamples[0] = resonances[1];
        }
        std::copy(left.begin() + half, left.end(), filter.m_inPortAudio->getChannel(0));
        std::copy(right.begin() + half, right.end(), filter.m_inPortAudio->getChannel(1));
        std::vector<float> gotLeft(filter.m_outPort->getChannel(0), filter.m_outPort->getChannel(0) + half);
        std::vector<float> gotRight(filter.m_outPort->getChannel(1), filter.m_outPort->getChannel(1) + half);
        filter.process(half);
        gotLeft.insert(gotLeft.end(), filter.m_outPort->getChannel(0), filter.m_outPort->getChannel(0) + half);
        gotRight.insert(gotRight.end(), filter.m_outPort->getChannel(1), filter.m_outPort->getChannel(1) + half);
        EXPECT_EQ(gotLeft, expectedLeft) << "mode " << mode;
        EXPECT_EQ(gotRight, expectedRight) << "mode " << mode;
    }
}

TEST(Chamberlin12Db, ModulatedControlsMatchBlockwiseControls)
{
    checkModulatedMatchesBlockwise<hx::Chamberlin12DbLp>();
    checkModulatedMatchesBlockwise<hx::Chamberlin12DbHp>();
    checkModulatedMatchesBlockwise<hx::Chamberlin12DbBp>();
    checkModulatedMatchesBlockwise<hx::Chamberlin12DbNotch>();
    checkModulatedMatchesBlockwise<hx::Chamberlin12DbPeak>();
}

// Between Nyquist and the sample rate the coefficient folds back: at 22050 Hz
// cutoff 1 (18102 Hz) gives f = 2 sin(pi 18102 / 22050) = 1.0666, kept below
// 2 - q = 1.99, per block and per sample. Only from the sample rate on (or
// for a cutoff that is not a number) is the argument held at pi / 2, f = 2,
// and the stability clamp gives 1.98.
TEST(Chamberlin12Db, CoefficientFoldsBackBelowTheSampleRate)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    double const fs = 22050.0;
    double const x99 = std::log2(0.99 * fs / 50.0) / 8.5; // fc = 0.99 fs
    double const heldAtNyquist = (2.0 - static_cast<double>(0.01f)) - static_cast<double>(0.01f);
    struct Row
    {
        float cutoff;
        double analytic; // 2 sin(pi fc / fs), or the held value
        double tolerance;
    };
    Row const rows[] = {
        {1.0f, 1.0666, 1e-4},
        {1.0f, 2.0 * std::sin(kPi * hxtest::cutoffHz(1.0) / fs), 1e-12},
        {0.95f, 2.0 * std::sin(kPi * hxtest::cutoffHz(0.95f) / fs), 1e-12},
        {static_cast<float>(x99), 2.0 * std::sin(kPi * hxtest::cutoffHz(static_cast<float>(x99)) / fs), 1e-12},
        {1.2f, heldAtNyquist, 0.0},
        {40.0f, heldAtNyquist, 0.0},
        {nan, heldAtNyquist, 0.0},
    };
    for (Row const& row : rows) {
        for (bool modulated : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "cutoff " << row.cutoff << (modulated ? ", modulated" : ""));
            hxtest::FilterRig local;
            local.globals.getAudioMath()->setSamplerate(static_cast<float>(fs));
            ProbePeak filter(&local.globals, &local.root);
            filter.m_inPortResonance->setValue(1.0f);
            float* cutoff = filter.m_inPortCutoff->getChannel(0);
            std::fill(cutoff, cutoff + kBlock, row.cutoff);
            filter.m_inPortCutoff->setModulated(modulated);
            filter.process(kBlock);
            EXPECT_NEAR(filter.m_f, row.analytic, row.tolerance);
            if (row.cutoff < 1.1f) {
                // Exactly the coefficient's own formula, below the stability limit.
                double const argument =
                    local.globals.getAudioMath()->getCutoffMultiplicatorMultPi(static_cast<double>(row.cutoff));
                ASSERT_LT(argument, kPi);
                ASSERT_GT(argument, kPi / 2.0);
                EXPECT_EQ(filter.m_f, 2.0 * std::sin(argument));
            }
        }
    }
}

// A cutoff at or past the sample rate (a low host rate, or a control beyond
// 1) used to turn 2 sin() negative and blow the recursion up; from there the
// cutoff is held at Nyquist. Seeded noise through every case, per-block and
// per-sample cutoff, must stay finite and bounded: with q >= 0.01 the gain of
// a stable 2-pole section stays far below 1e4.
TEST(Chamberlin12Db, CutoffAtOrPastTheSampleRateStaysStable)
{
    float const inf = std::numeric_limits<float>::infinity();
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float sampleRate;
        float cutoff;
    };
    std::vector<Row> const rows = {
        {44100.0f, 1.152f}, // fc = fs
        {44100.0f, 1.2f},   {44100.0f, 2.0f}, {44100.0f, 40.0f}, {44100.0f, inf},  {44100.0f, nan},
        {44100.0f, -inf},   {8000.0f, 1.0f},  {8000.0f, 0.8f},   {11025.0f, 1.0f},
    };
    for (Row const& row : rows) {
        for (float resonance : {0.0f, 0.5f, 1.0f}) {
            for (bool modulated : {false, true}) {
                hxtest::FilterRig local;
                local.globals.getAudioMath()->setSamplerate(row.sampleRate);
                hx::Chamberlin12DbPeak filter(&local.globals, &local.root);
                filter.m_inPortResonance->setValue(resonance);
                float* cutoff = filter.m_inPortCutoff->getChannel(0);
                std::fill(cutoff, cutoff + kBlock, row.cutoff);
                filter.m_inPortCutoff->setModulated(modulated);
                std::mt19937 rng(17);
                std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
                double peak = 0.0;
                for (int block = 0; block < 40; ++block) {
                    for (int c = 0; c < 2; ++c) {
                        float* in = filter.m_inPortAudio->getChannel(c);
                        for (int i = 0; i < kBlock; ++i) {
                            in[i] = noise(rng);
                        }
                    }
                    filter.process(kBlock);
                    for (int c = 0; c < 2; ++c) {
                        float const* out = filter.m_outPort->getChannel(c);
                        for (int i = 0; i < kBlock; ++i) {
                            ASSERT_TRUE(std::isfinite(out[i])) << row.sampleRate << " Hz, cutoff " << row.cutoff;
                            peak = std::max(peak, static_cast<double>(std::fabs(out[i])));
                        }
                    }
                }
                EXPECT_LT(peak, 1e4) << row.sampleRate << " Hz, cutoff " << row.cutoff << ", resonance " << resonance
                                     << (modulated ? ", modulated" : "");
            }
        }
    }
}

} // namespace
