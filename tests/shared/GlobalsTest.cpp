/*
 * Tests AudioMath's constants, its note table and its sample-rate-derived values, and checks that
 * it refuses bad rates. It also covers the independence of Globals instances, GlobalsProvider
 * forwarding info-label texts to its listener and asserting on null, the product constants, and
 * Profiler measuring elapsed wall time. Death tests match the printed assertion text.
 */
#include "shared/Globals.h"
#include "audio/other/AudioMath.h"
#include "product/swivelo/product/GlobalConstants.h"
#include "product/swivelo/product/VstGlobalConstants.h"
#include "shared/GlobalsProvider.h"
#include "shared/Profiler.h"
#include "support/RecordingListeners.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace {

using hx::AudioMath;

TEST(AudioMath, ConstantsAfterConstruction)
{
    AudioMath math;
    EXPECT_EQ(math.getPi(), 3.141592653589793);
    // The float nearest sqrt(2), compared exactly.
    EXPECT_EQ(math.getSqrt2(), 1.41421353816986083984375f);
    EXPECT_EQ(math.getSamplerate(), 44100.0f);
    for (int e = 0; e < 12; ++e) {
        // Exponents 0 to 11 give exact powers of two; 12 asserts, as the death test below checks.
        EXPECT_EQ(math.getPow2(e), 1 << e);
    }
    // The exact doubles the derived values must take at 44100 Hz.
    EXPECT_EQ(math.getWaveSizeDivSamplerate(), 8192.0 / 44100.0);
    // The default 44100 Hz gives 50 * pi / 44100 ≈ 0.0035619, the same form checked for other
    // rates below.
    EXPECT_DOUBLE_EQ(math.getCutoffMultiplicatorMultPi(0.0), 0.0035618964326414888);
}

TEST(AudioMath, NoteTableMatchesEqualTemperament)
{
    AudioMath math;
    EXPECT_EQ(math.getNoteFrequency(69), 440.0f);
    // 440 * 2^(-69/12) rounded to float, following the formula checked for every note below.
    EXPECT_EQ(math.getNoteFrequency(0), 8.175799f);
    EXPECT_FLOAT_EQ(math.getNoteFrequency(60), 261.62558f);
    EXPECT_FLOAT_EQ(math.getNoteFrequency(127), 12543.8535f);
    for (int n = 0; n < 128; ++n) {
        // Computed directly in double, as a reference independent of how the table is built.
        double const expected = 440.0 * std::pow(2.0, (n - 69) / 12.0);
        // Repeated multiplication drifts by a few ulps of double at most,
        // far below the float rounding of the stored value.
        EXPECT_NEAR(math.getNoteFrequency(n), expected, expected * 2e-7) << "note " << n;
    }
}

struct RateCase
{
    float rate;
    double waveSizeDivRate;
    double cutoffAt0;
    double cutoffAt1Hz;
};

TEST(AudioMath, DerivedValuesFollowTheRate)
{
    double const pi = 3.141592653589793;
    // cutoffAt1Hz is the same frequency for both rates; only the division by the rate differs.
    for (RateCase const& c : {RateCase{44100.0f, 8192.0 / 44100.0, 50.0 * pi / 44100.0, 18101.93359},
                              RateCase{48000.0f, 8192.0 / 48000.0, 50.0 * pi / 48000.0, 18101.93359}}) {
        AudioMath math;
        math.setSamplerate(c.rate);
        EXPECT_EQ(math.getSamplerate(), c.rate);
        EXPECT_EQ(math.getWaveSizeDivSamplerate(), c.waveSizeDivRate);
        EXPECT_DOUBLE_EQ(math.getCutoffMultiplicatorMultPi(0.0), c.cutoffAt0);
        // x = 1 is 50 * 2^8.5 Hz.
        EXPECT_NEAR(math.getCutoffMultiplicatorMultPi(1.0), pi * c.cutoffAt1Hz / c.rate, 1e-9);
        EXPECT_EQ(math.getNoteFrequency(69), 440.0f);
    }
}

TEST(AudioMath, RefusesRatesThatAreNotFiniteAndPositive)
{
    AudioMath math;
    math.setSamplerate(48000.0f);
    for (float bad :
         {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // Each bad value must leave both the rate and the value derived from it at 48000.
        math.setSamplerate(bad);
        EXPECT_EQ(math.getSamplerate(), 48000.0f);
        EXPECT_EQ(math.getWaveSizeDivSamplerate(), 8192.0 / 48000.0);
    }
}

TEST(AudioMathDeathTest, Pow2BeyondTheOctaves)
{
    AudioMath math;
    // Valid exponents stop at 11 because WAVE_OCTAVES_COUNT is 12.
    EXPECT_DEATH(math.getPow2(12), "failed assertion `exponent < EngineConstants::WAVE_OCTAVES_COUNT'");
}

TEST(Globals, InstancesAreIndependent)
{
    hx::Globals a;
    hx::Globals b;
    a.getAudioMath()->setSamplerate(96000.0f);
    EXPECT_EQ(a.getAudioMath()->getSamplerate(), 96000.0f);
    // The untouched instance keeps the 44100 default.
    EXPECT_EQ(b.getAudioMath()->getSamplerate(), 44100.0f);
}

TEST(GlobalsProvider, ForwardsInformationTexts)
{
    hx::Globals globals;
    hxtest::RecordingInfoLabel label;
    globals.setInfoLabelListener(&label);
    hx::GlobalsProvider provider(&globals);
    EXPECT_EQ(provider.getAudioMath(), globals.getAudioMath());
    provider.infoLabelChanged("Copied waveform to the buffer.");
    provider.infoLabelShowTempText("X: 0.5");
    provider.infoLabelRevertTempText();
    // The recording label logs each call with its kind as a prefix, in call order.
    EXPECT_EQ(label.log, (std::vector<std::string>{"set:Copied waveform to the buffer.", "temp:X: 0.5", "revert"}));
}

TEST(GlobalsProviderDeathTest, NullGlobalsAndMissingListener)
{
    // A provider built on null asserts at once; one without a listener asserts only at its first
    // forward.
    EXPECT_DEATH(hx::GlobalsProvider provider(nullptr), "failed assertion `m_globals != 0'");
    hx::Globals globals;
    hx::GlobalsProvider provider(&globals);
    EXPECT_DEATH(provider.infoLabelChanged("x"), "failed assertion `infoLabelListener != 0'");
}

TEST(GlobalConstants, ProductTexts)
{
    EXPECT_EQ(hx::VstGlobalConstants::productName, "Swivelo");
    EXPECT_EQ(hx::GlobalConstants::WELCOME_TEXT,
              std::string("Visit www.norvantis.example for updates and other VST plugins.\nCurrent version is 1.0.2."));
    EXPECT_STREQ(hx::GlobalConstants::DEFAULT_VST_BANK_FILE, "VstBank.fxb");
    EXPECT_EQ(hx::GlobalConstants::WAVE_OCTAVES_COUNT, 12);
}

TEST(Profiler, MeasuresFromRestart)
{
    hx::Profiler profiler;
    profiler.startProfiling();
    EXPECT_GE(profiler.getElapsedMicroseconds(), 0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Only lower bounds are checked, since a sleep may overshoot; 5 ms is 5000 µs.
    EXPECT_GE(profiler.getElapsedMicroseconds(), 5000.0);
}

} // namespace
