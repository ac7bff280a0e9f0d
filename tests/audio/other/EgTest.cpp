#include "audio/other/Eg.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using hx::Eg;

double const kSilence = 1.0 / 16384.0; // 2^-14
float const kSentinel = 12345.0f;      // marks samples the envelope must not touch
float const kNaN = std::numeric_limits<float>::quiet_NaN();

struct Controls
{
    float attack;
    float hold;
    float decay;
    float sustain;
    float release;
};

// Release multiplier for a release control r at 44100 Hz: the level falls by
// 2^-14 in R = trunc(24 r^2 fs) samples.
double releaseMultiplier(float r)
{
    double const length = std::trunc(24.0 * r * r * 44100.0);
    return std::pow(kSilence, 1.0 / length);
}

class EgTest : public ::testing::Test
{
protected:
    EgTest()
        : eg(&globals, nullptr)
    {
    }

    void setControls(Controls const& c)
    {
        eg.m_inPortAttack->setValue(c.attack);
        eg.m_inPortHold->setValue(c.hold);
        eg.m_inPortDecay->setValue(c.decay);
        eg.m_inPortSustain->setValue(c.sustain);
        eg.m_inPortRelease->setValue(c.release);
    }

    // One block; checks that nothing past n was written, and that an
    // unmodulated block wrote nothing at all.
    std::vector<float> render(int n, bool* modulated = nullptr)
    {
        float* out = eg.m_outPort->getChannel(0);
        std::fill(out, out + 512, kSentinel);
        eg.process(n);
        bool const flagged = eg.m_outPort->isModulated();
        for (int i = flagged ? n : 0; i < 512; ++i) {
            EXPECT_EQ(out[i], kSentinel) << "sample " << i << " of a block of " << n;
        }
        if (modulated != nullptr) {
            *modulated = flagged;
        }
        return std::vector<float>(out, out + n);
    }

    // Appends whole blocks until at least `samples` more are rendered.
    void renderInto(std::vector<float>& timeline, long samples, int blockSize)
    {
        long const end = static_cast<long>(timeline.size()) + samples;
        while (static_cast<long>(timeline.size()) < end) {
            std::vector<float> const block = render(blockSize);
            timeline.insert(timeline.end(), block.begin(), block.end());
        }
    }

    // Appends blocks until the envelope has finished.
    void renderToEnd(std::vector<float>& timeline, int blockSize)
    {
        while (!eg.isUnused()) {
            std::vector<float> const block = render(blockSize);
            timeline.insert(timeline.end(), block.begin(), block.end());
        }
    }

    hx::Globals globals;
    Eg eg;
};

TEST_F(EgTest, BeforeAnyNoteTheOutputIsLeftAloneAndUnmodulated)
{
    EXPECT_TRUE(eg.isUnused());
    bool modulated = true;
    render(512, &modulated);
    EXPECT_FALSE(modulated);
}

TEST_F(EgTest, NoteOnOffsetDelaysTheAttackAcrossBlocks)
{
    setControls({0.5f, 0.0f, 0.0f, 1.0f, 0.0f});
    eg.noteOn(1.0f, 100);
    bool modulated = true;
    render(64, &modulated);
    EXPECT_FALSE(modulated); // only counted down
    std::vector<float> const block = render(64, &modulated);
    EXPECT_TRUE(modulated);
    double const delta = 1.0f / 22051.0f; // velocity / (N + 1), N = 2 * 0.5^2 * 44100
    for (int i = 0; i < 36; ++i) {
        EXPECT_EQ(block[static_cast<size_t>(i)], 0.0f) << i;
    }
    for (int i = 36; i < 64; ++i) {
        EXPECT_NEAR(block[static_cast<size_t>(i)], (i - 35) * delta, 1e-9) << i;
    }
}

// Velocity 0.8, attack 0.5, hold 0.1, decay 0.2, sustain 0.25, release 0.1 at
// 44100 Hz, note-off 37 samples into a block well inside the sustain:
//   attack  N = 2 * 0.25 * fs = 22050 samples of k * d, d = 0.8 / 22051
//   hold    2 * 0.01 * fs = 882 samples at L = 22051 d (= 0.8)
//   decay   slope (0.25 - 1) / M, M = 2 * 0.04 * fs + 1 = 3529, for
//           trunc((0.2 - L) / slope) = trunc(0.8 M) = 2823 samples
//   sustain at S = L + 2823 slope (about 0.20004) until the note-off
//   release S m^k, m = (2^-14)^(1/10584), for trunc(ln(2^-14 / S) / ln m) + 1
//           samples, then zeros.
// The float controls (0.1f, 0.2f) sit far from any truncation boundary.
TEST_F(EgTest, StageLengthsAndLevelsOfAFullNoteAreSampleExactForAnyBlockSize)
{
    for (int blockSize : {512, 333, 64, 1}) {
        setControls({0.5f, 0.1f, 0.2f, 0.25f, 0.1f});
        eg.noteOn(0.8f, 0);

        std::vector<float> timeline;
        int const noteOffBlockStart = ((22050 + 882 + 2823 + 1000) / blockSize + 1) * blockSize;
        renderInto(timeline, noteOffBlockStart, blockSize);
        ASSERT_EQ(static_cast<int>(timeline.size()), noteOffBlockStart);
        EXPECT_EQ(eg.getStage(), Eg::kStageSustain);
        int const noteOffOffset = std::min(37, blockSize - 1);
        eg.noteOff(noteOffOffset);
        renderToEnd(timeline, blockSize);
        bool modulated = true;
        render(blockSize, &modulated);
        EXPECT_FALSE(modulated) << "a finished envelope marks its output unmodulated";

        double const attackDelta = 0.8f / 22051.0f;
        double const peak = 22051 * attackDelta;
        double const decayDelta = (0.25f - 1.0f) / 3529.0f;
        double const sustainLevel = peak + 2823 * decayDelta;
        double const multiplier = releaseMultiplier(0.1f);
        int const releaseSamples =
            static_cast<int>(std::trunc(std::log(kSilence / sustainLevel) / std::log(multiplier))) + 1;
        ASSERT_EQ(releaseSamples, 8829);

        std::vector<double> expected;
        for (int k = 1; k <= 22050; ++k) {
            expected.push_back(k * attackDelta);
        }
        expected.insert(expected.end(), 882, peak);
        for (int j = 0; j < 2823; ++j) {
            expected.push_back(peak + j * decayDelta);
        }
        expected.resize(static_cast<size_t>(noteOffBlockStart + noteOffOffset), sustainLevel);
        for (int k = 0; k < releaseSamples; ++k) {
            expected.push_back(sustainLevel * std::pow(multiplier, k));
        }

        ASSERT_GE(timeline.size(), expected.size()) << "block size " << blockSize;
        ASSERT_LT(timeline.size(), expected.size() + static_cast<size_t>(blockSize)) << "block size " << blockSize;
        expected.resize(timeline.size(), 0.0);
        // Float output of a level below 1: 6e-8; the release's 1/R is taken in
        // float, a relative error of 3e-8 in the exponent over at most 9
        // nepers: below 3e-7 of the level.
        int mismatches = 0;
        for (size_t i = 0; i < timeline.size() && mismatches < 5; ++i) {
            if (std::fabs(timeline[i] - expected[i]) > 1e-6) {
                ADD_FAILURE() << "block size " << blockSize << " sample " << i << ": " << timeline[i] << " expected "
                              << expected[i];
                ++mismatches;
            }
        }
    }
}

TEST_F(EgTest, AttackAndReleaseLengthsAt44100)
{
    struct AttackCase
    {
        float control;
        int samples;
    };
    for (AttackCase const& c : {AttackCase{0.0f, 0}, AttackCase{0.5f, 22050}, AttackCase{1.0f, 88200}}) {
        Eg envelope(&globals, nullptr);
        envelope.m_inPortAttack->setValue(c.control);
        envelope.m_inPortSustain->setValue(1.0f);
        envelope.noteOn(1.0f, 0);
        std::vector<float> timeline;
        while (static_cast<int>(timeline.size()) < c.samples + 512) {
            envelope.process(512);
            float const* out = envelope.m_outPort->getChannel(0);
            timeline.insert(timeline.end(), out, out + 512);
        }
        double const delta = 1.0f / static_cast<float>(c.samples + 1);
        // The last attack sample is N d, the first after it the velocity.
        if (c.samples > 0) {
            EXPECT_NEAR(timeline[static_cast<size_t>(c.samples - 1)], 1.0 - delta, 1e-6) << c.control;
        }
        EXPECT_NEAR(timeline[static_cast<size_t>(c.samples)], 1.0, 1e-6) << c.control;
        EXPECT_EQ(timeline.back(), timeline[static_cast<size_t>(c.samples)]) << "sustain 1 holds the peak";
    }

    // Release control 1 from full scale: R = 24 * fs = 1058400 samples to
    // silence. 1/R is taken in float, which moves the count by at most one.
    setControls({0.0f, 0.0f, 0.0f, 1.0f, 1.0f});
    eg.noteOn(1.0f, 0);
    eg.noteOff(0);
    long nonZero = 0;
    while (!eg.isUnused()) {
        std::vector<float> const block = render(512);
        nonZero += std::count_if(block.begin(), block.end(), [](float v) { return v != 0.0f; });
    }
    EXPECT_GE(nonZero, 1058400);
    EXPECT_LE(nonZero, 1058401);
}

// Attack 0.5 (22050 samples of d = 1 / 22051), 512 of them rendered, then a
// note-off 10 samples into the next block: the attack ends after 10 more, at
// level 523 d, and the hold is skipped.
TEST_F(EgTest, NoteOffDuringTheAttack)
{
    double const d = 1.0f / 22051.0f;
    double const level = 523 * d; // about 0.0237
    double const multiplier = releaseMultiplier(0.1f);

    // Sustain 0.5: the level is below the decay target, the release starts at once.
    setControls({0.5f, 0.3f, 0.1f, 0.5f, 0.1f});
    eg.noteOn(1.0f, 0);
    render(512);
    eg.noteOff(10);
    std::vector<float> block = render(64);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(block[static_cast<size_t>(i)], (513 + i) * d, 1e-9) << i;
    }
    EXPECT_EQ(eg.getStage(), Eg::kStageRelease);
    for (int k = 0; k < 54; ++k) {
        EXPECT_NEAR(block[static_cast<size_t>(10 + k)], level * std::pow(multiplier, k), 1e-8) << k;
    }

    // Sustain 0.01: the level lies above the target 0.01, so the decay runs
    // there first (slope (0.01 - 1) / 883, trunc(0.01372 / 0.001121) = 12
    // samples) and the release follows directly.
    setControls({0.5f, 0.3f, 0.1f, 0.01f, 0.1f});
    eg.noteOn(1.0f, 0);
    render(512);
    eg.noteOff(10);
    block = render(64);
    double const slope = (0.01f - 1.0f) / 883.0f;
    for (int j = 0; j < 12; ++j) {
        EXPECT_NEAR(block[static_cast<size_t>(10 + j)], level + j * slope, 1e-8) << j;
    }
    double const releaseStart = level + 12 * slope;
    EXPECT_NEAR(block[22], releaseStart, 1e-8);
    EXPECT_NEAR(block[23], releaseStart * multiplier, 1e-8);
    EXPECT_EQ(eg.getStage(), Eg::kStageRelease);
}

// Velocity 0.9, attack and hold 0, decay 0.1 (M = 883), sustain 0.5: the decay
// takes trunc(0.9 M) = 794 samples from 0.9 at slope -0.5 / 883.
TEST_F(EgTest, NoteOffInsideTheDecayLetsItFinish)
{
    setControls({0.0f, 0.0f, 0.1f, 0.5f, 0.1f});
    eg.noteOn(0.9f, 0);
    std::vector<float> timeline = render(64);
    eg.noteOff(5);
    renderInto(timeline, 1024, 64);
    double const slope = (0.5f - 1.0f) / 883.0f;
    double const peak = 0.9f;
    for (int j = 0; j < 794; ++j) {
        EXPECT_NEAR(timeline[static_cast<size_t>(j)], peak + j * slope, 1e-6) << j;
    }
    double const releaseStart = peak + 794 * slope;
    EXPECT_NEAR(timeline[794], releaseStart, 1e-6);
    EXPECT_NEAR(timeline[795], releaseStart * releaseMultiplier(0.1f), 1e-6);
}

TEST_F(EgTest, DecayEndingBelowSilenceEndsTheEnvelopeWithoutARelease)
{
    // Decay 0.5: M = 22051; sustain 0 from 0.9 takes trunc(0.9 M) = 19845
    // samples and leaves 0.9 - 19845 / 22051 = 4.1e-5, below 2^-14.
    setControls({0.0f, 0.0f, 0.5f, 0.0f, 1.0f});
    eg.noteOn(0.9f, 0);
    std::vector<float> timeline;
    renderToEnd(timeline, 512);
    ASSERT_GT(timeline.size(), 19845u);
    EXPECT_NEAR(timeline[19844], 0.9 - 19844.0 / 22051.0, 1e-6);
    for (size_t i = 19845; i < timeline.size(); ++i) {
        ASSERT_EQ(timeline[i], 0.0f) << i;
    }
    EXPECT_EQ(timeline.size(), 19968u) << "ends inside the block that the decay ends in";
}

// Sustain 0 ends the envelope when the decay's count runs out, whatever the
// decay length: short decays stop up to a whole step (1/M of full scale)
// above 0, which must not be held. Decay 0.05 at 44100 Hz: M = 221, and the
// single-precision step makes the count 1 / (1/221) come out as 220.
TEST_F(EgTest, SustainZeroEndsTheEnvelopeForEveryDecayLength)
{
    struct Case
    {
        float decay;
        float velocity;
        int decaySamples;         // trunc(velocity x M), one short where that is whole
        double stepsPerFullScale; // M
    };
    for (Case const& c : {Case{0.05f, 1.0f, 220, 221.0}, Case{0.05f, 0.9f, 198, 221.0}, Case{0.0f, 1.0f, 1, 1.0},
                          Case{0.01f, 0.5f, 4, 9.0}, Case{0.2f, 0.7f, 2470, 3529.0}}) {
        SCOPED_TRACE("decay " + std::to_string(c.decay) + ", velocity " + std::to_string(c.velocity));
        setControls({0.0f, 0.0f, c.decay, 0.0f, 1.0f});
        eg.noteOn(c.velocity, 0);
        std::vector<float> timeline;
        // A held leftover would never end: a few blocks past the decay are enough.
        for (int block = 0; block < c.decaySamples / 512 + 4 && !eg.isUnused(); ++block) {
            std::vector<float> const samples = render(512);
            timeline.insert(timeline.end(), samples.begin(), samples.end());
        }
        ASSERT_GE(timeline.size(), static_cast<size_t>(c.decaySamples));
        for (int j = 0; j < c.decaySamples; ++j) {
            ASSERT_NEAR(timeline[static_cast<size_t>(j)], c.velocity - j / c.stepsPerFullScale, 1e-6) << j;
        }
        for (size_t i = static_cast<size_t>(c.decaySamples); i < timeline.size(); ++i) {
            ASSERT_EQ(timeline[i], 0.0f) << i;
        }
        EXPECT_TRUE(eg.isUnused());
    }
}

TEST_F(EgTest, ReleaseControlZeroWritesOneSampleAtTheLevel)
{
    // Attack 0 jumps to the velocity at once; sustain 1 holds it.
    setControls({0.0f, 0.0f, 0.0f, 1.0f, 0.0f});
    eg.noteOn(0.7f, 0);
    std::vector<float> block = render(8);
    for (float v : block) {
        EXPECT_EQ(v, 0.7f);
    }
    eg.noteOff(3);
    block = render(8);
    EXPECT_EQ(block, (std::vector<float>{0.7f, 0.7f, 0.7f, 0.7f, 0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(eg.isUnused());
}

TEST_F(EgTest, ANewNoteRestartsTheAttackFromItsFirstStep)
{
    setControls({0.1f, 0.0f, 0.0f, 1.0f, 0.5f}); // attack 882 samples
    eg.noteOn(1.0f, 0);
    render(512);
    render(512);
    eg.noteOff(0);
    render(512);
    ASSERT_EQ(eg.getStage(), Eg::kStageRelease);
    eg.noteOn(0.5f, 4);
    std::vector<float> const block = render(8);
    double const d = 0.5f / 883.0f;
    EXPECT_EQ(block[3], 0.0f);
    EXPECT_NEAR(block[4], d, 1e-9);
    EXPECT_NEAR(block[5], 2 * d, 1e-9);
}

// Values MIDI, a host or a careless graph can deliver: none may stop the
// process, write past the block, or produce anything but finite samples.
struct BadValueCase
{
    char const* label;
    Controls controls;
    std::function<void(Eg&, int block)> events;
    bool ends; // whether the envelope must have finished by the end of the run
};

TEST_F(EgTest, BadValuesKeepTheOutputFiniteAndInsideTheBlock)
{
    Controls const normal{0.1f, 0.1f, 0.1f, 0.5f, 0.1f};
    std::vector<BadValueCase> const cases = {
        {"velocity 0", normal,
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(0.0f, 0);
         },
         true},
        {"velocity 0, released", normal,
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(0.0f, 0);
             if (b == 2)
                 e.noteOff(7);
         },
         true},
        {"velocity 0, sustain 1",
         {0.1f, 0.1f, 0.1f, 1.0f, 0.1f},
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(0.0f, 0);
         },
         true},
        {"NaN velocity", normal,
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(kNaN, 0);
         },
         true},
        {"negative velocity", normal,
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(-1.0f, 0);
         },
         true},
        {"huge velocity", normal,
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(1e30f, 0);
             if (b == 10)
                 e.noteOff(0);
         },
         true},
        {"release from silence", normal,
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(1e-7f, 0);
             if (b == 1)
                 e.noteOff(0);
         },
         true},
        {"release from level 0",
         {0.5f, 0.0f, 0.0f, 1.5f, 0.1f},
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(std::numeric_limits<float>::denorm_min(), 0);
         },
         true},
        {"negative note-on offset", normal,
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(1.0f, -5);
             if (b == 4)
                 e.noteOff(0);
         },
         true},
        {"huge note-on offset", normal,
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(1.0f, LONG_MAX);
         },
         false},
        {"huge note-on offset, released", normal,
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(1.0f, LONG_MAX);
             if (b == 1)
                 e.noteOff(LONG_MIN);
         },
         false},
        {"negative note-off offset", normal,
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(1.0f, 0);
             if (b == 2)
                 e.noteOff(-1000);
         },
         true},
        {"huge note-off offset", normal,
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(1.0f, 0);
             if (b == 2)
                 e.noteOff(LONG_MAX);
         },
         false},
        {"note-off before the pending note-on", normal,
         [](Eg& e, int b) {
             if (b == 0) {
                 e.noteOn(1.0f, 1000);
                 e.noteOff(10);
             }
         },
         true},
        {"note-off before the note-on inside one block", normal,
         [](Eg& e, int b) {
             if (b == 3) {
                 e.noteOn(1.0f, 300);
                 e.noteOff(200);
             }
         },
         true},
        {"note-off twice", normal,
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(1.0f, 0);
             if (b == 1 || b == 2)
                 e.noteOff(5);
         },
         true},
        {"negative sustain, no decay time",
         {0.1f, 0.0f, 0.0f, -0.5f, 0.1f},
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(1.0f, 0);
         },
         true},
        {"NaN sustain",
         {0.1f, 0.1f, 0.1f, kNaN, 0.1f},
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(1.0f, 0);
         },
         true},
        {"sustain above 1",
         {0.1f, 0.1f, 0.1f, 1.5f, 0.1f},
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(1.0f, 0);
         },
         true},
        {"NaN times",
         {kNaN, kNaN, kNaN, 0.5f, kNaN},
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(1.0f, 0);
             if (b == 3)
                 e.noteOff(0);
         },
         true},
        // Stages of 2^30 samples: released early in the attack, far below silence.
        {"huge times",
         {1e20f, 1e20f, 1e20f, 0.5f, 1e20f},
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(1.0f, 0);
             if (b == 3)
                 e.noteOff(0);
         },
         true},
        {"huge times, never released",
         {1e20f, 1e20f, 1e20f, 0.5f, 1e20f},
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(1.0f, 0);
         },
         false},
        {"negative times",
         {-0.1f, -0.1f, -0.1f, 0.5f, -0.1f},
         [](Eg& e, int b) {
             if (b == 0)
                 e.noteOn(1.0f, 0);
             if (b == 10)
                 e.noteOff(0);
         },
         true},
    };

    int const blockSizes[] = {1, 100, 512, 333, 7, 512};
    for (BadValueCase const& c : cases) {
        SCOPED_TRACE(c.label);
        Eg envelope(&globals, nullptr);
        envelope.m_inPortAttack->setValue(c.controls.attack);
        envelope.m_inPortHold->setValue(c.controls.hold);
        envelope.m_inPortDecay->setValue(c.controls.decay);
        envelope.m_inPortSustain->setValue(c.controls.sustain);
        envelope.m_inPortRelease->setValue(c.controls.release);
        float* out = envelope.m_outPort->getChannel(0);
        for (int b = 0; b < 300; ++b) {
            int const n = blockSizes[b % 6];
            c.events(envelope, b);
            std::fill(out, out + 512, kSentinel);
            envelope.process(n);
            int const written = envelope.m_outPort->isModulated() ? n : 0;
            for (int i = 0; i < written; ++i) {
                ASSERT_TRUE(std::isfinite(out[i])) << "block " << b << " sample " << i;
                ASSERT_LE(std::fabs(out[i]), 1.0f) << "block " << b << " sample " << i;
            }
            for (int i = written; i < 512; ++i) {
                ASSERT_EQ(out[i], kSentinel) << "block " << b << " sample " << i;
            }
        }
        EXPECT_EQ(envelope.isUnused(), c.ends);
    }
}

} // namespace
