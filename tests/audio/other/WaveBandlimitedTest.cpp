/*
 * Tests WaveBandlimited's mode input. At modes 3 and 4, each octave table keeps only the harmonics
 * below a quarter of its length. Mode 2, or a mode port that is not connected, must give the same
 * tables as a plain Wave. Out-of-range modes are bounded. The fixture either writes a synthetic
 * render into the basis port and calls step3MapWaves directly, or drives process from control
 * points.
 */
#include "audio/other/WaveBandlimited.h"

#include "audio/base/Parameter.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using hx::Wave;
using hx::WaveBandlimited;

double const kPi = 3.141592653589793;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One harmonic of the render, given as its cycles per period with a cosine and a sine amplitude.
struct Harmonic
{
    int number;
    double cosine;
    double sine;
};

// A band-limited wave under a root with a mode parameter wired to its mode input.
class WaveBandlimitedFixture : public ::testing::Test
{
protected:
    WaveBandlimitedFixture()
        : root(&globals, nullptr)
        , wave(&globals, &root)
        , mode(&globals, &root, "Mode", true)
    {
        // The mode reaches the wave only through this connection. The unconnected test below shows
        // that a value written straight into m_inPortMode is ignored.
        mode.getPort()->connect(wave.m_inPortMode, false);
    }

    void setMode(float value) { mode.getPort()->setValue(value); }

    void setRender(double mean, std::vector<Harmonic> const& harmonics)
    {
        float* r = wave.m_outPortWaveBasis->getChannel(0);
        for (int j = 0; j < Wave::WAVE_BASIS_SAMPLES; ++j) {
            r[j] = static_cast<float>(valueAt(mean, harmonics, j, Wave::WAVE_BASIS_SAMPLES));
        }
    }

    // Returns mean + Σ (cosine · cos + sine · sin) at 2π·h·j/length. Because h counts cycles per
    // period, the same harmonic can be evaluated on the render or on an octave table of any
    // length.
    static double valueAt(double mean, std::vector<Harmonic> const& harmonics, int j, int length)
    {
        double v = mean;
        for (Harmonic const& h : harmonics) {
            // The render's Nyquist bin (16384) is an alternating sequence.
            double const angle = 2.0 * kPi * static_cast<double>(h.number) * j / length;
            v += h.cosine * std::cos(angle) + h.sine * std::sin(angle);
        }
        return v;
    }

    float* table(int o) { return wave.m_outPortWave[o]->getChannel(0); }

    hx::Globals globals;
    hx::AudioNode root;
    WaveBandlimited wave;
    hx::Parameter mode;
};

// Each octave o keeps exactly the harmonics h < (8192 >> o) / 4 at their
// level and nothing above. Tolerance 2e-4: float transforms of 32768 points
// with a summed amplitude near 2 leave errors of a few 1e-5.
TEST_F(WaveBandlimitedFixture, OctavesKeepOnlyHarmonicsBelowAQuarterOfTheirLength)
{
    // The list holds pairs on each side of the limits: 63/64 for octave 5 (256 samples, limit 64),
    // 255/256 for octave 3 (1024, limit 256) and 2047/2048 for octave 0 (8192, limit 2048).
    std::vector<Harmonic> const harmonics = {
        {1, 0.3, 0.1},     {3, -0.2, 0.15},  {17, 0.1, 0.0},      {63, 0.0, 0.1},    {64, 0.1, -0.05},
        {255, 0.05, 0.1},  {256, 0.1, 0.0},  {1000, 0.0, 0.1},    {2047, 0.1, 0.05}, {2048, 0.1, 0.0},
        {4095, 0.05, 0.0}, {9000, 0.1, 0.1}, {16383, 0.05, 0.05}, {16384, 0.1, 0.0},
    };
    double const mean = 0.125;
    for (float m : {3.0f, 4.0f}) {
        setMode(m);
        setRender(mean, harmonics);
        wave.step3MapWaves();
        for (int o = 0; o < Wave::OCTAVE_COUNT; ++o) {
            int const length = 8192 >> o;
            std::vector<Harmonic> kept;
            for (Harmonic const& h : harmonics) {
                // In octave 3, for example, the limit is 1024 / 4 = 256, so harmonics up to 255
                // are expected and 256 and above must be gone.
                if (h.number < length / 4) {
                    kept.push_back(h);
                }
            }
            for (int k = 0; k < length; ++k) {
                ASSERT_NEAR(table(o)[k], valueAt(mean, kept, k, length), 2e-4)
                    << "mode " << m << " octave " << o << " index " << k;
            }
        }
        // The interpolation tables follow the new T.
        float const* d0 = wave.m_outPortWaveD0[3]->getChannel(0);
        // D0 is the forward difference T[k+1] - T[k], so after the new T is written its first
        // entry must match.
        EXPECT_EQ(d0[0], table(3)[1] - table(3)[0]);
    }
}

TEST_F(WaveBandlimitedFixture, ConstantRenderGivesConstantTables)
{
    setMode(3.0f);
    // A mean with no harmonics: every octave table must come out as that constant.
    setRender(-0.375, {});
    wave.step3MapWaves();
    for (int o = 0; o < Wave::OCTAVE_COUNT; ++o) {
        for (int k = 0; k < (8192 >> o); ++k) {
            ASSERT_NEAR(table(o)[k], -0.375f, 1e-6) << o << " " << k;
        }
    }
}

TEST_F(WaveBandlimitedFixture, EmptyWaveformThroughProcessIsSilent)
{
    setMode(3.0f);
    // Without any point set, the two process calls must leave every table and the display signal
    // at zero.
    wave.process(0);
    wave.process(0);
    for (int o = 0; o < Wave::OCTAVE_COUNT; ++o) {
        for (int k = 0; k < (8192 >> o); ++k) {
            ASSERT_EQ(table(o)[k], 0.0f);
        }
    }
    EXPECT_EQ(wave.getSignalForGui()[0], 0.0f);
}

// Mode 2 after mode 4: the averaged tables of a plain Wave, and a spectrum
// recomputed from the new octave 5 table with bins 64..127 cleared.
TEST_F(WaveBandlimitedFixture, AveragedModeAfterBandLimitedMode)
{
    // A plain Wave given the same points gives the averaged tables that mode 2 must reproduce bit
    // for bit.
    Wave plain(&globals, nullptr);
    float const points[3][3] = {{0.1f, 0.9f, 0.25f}, {0.4f, 0.0f, 0.75f}, {0.7f, 0.6f, 0.5f}};
    for (int i = 0; i < 3; ++i) {
        for (Wave* w : {static_cast<Wave*>(&wave), &plain}) {
            w->m_inPortX[i]->setValue(points[i][0]);
            w->m_inPortY[i]->setValue(points[i][1]);
            w->m_inPortType[i]->setValue(points[i][2]);
        }
    }
    plain.process(0);
    plain.process(0);

    setMode(4.0f);
    wave.process(0);
    wave.process(0);
    // This check shows that mode 4 really changed octave 0, so the equality after switching to
    // mode 2 proves that the switch back happened.
    EXPECT_NE(std::vector<float>(table(0), table(0) + 8192),
              std::vector<float>(plain.m_outPortWave[0]->getChannel(0), plain.m_outPortWave[0]->getChannel(0) + 8192));

    setMode(2.0f);
    // The node is marked dirty so that the next two process calls recompute under mode 2.
    wave.setDirty();
    wave.process(0);
    wave.process(0);
    for (int o = 0; o < Wave::OCTAVE_COUNT; ++o) {
        float const* expected = plain.m_outPortWave[o]->getChannel(0);
        EXPECT_EQ(std::vector<float>(table(o), table(o) + (8192 >> o)),
                  std::vector<float>(expected, expected + (8192 >> o)))
            << "octave " << o;
    }

    ASSERT_EQ(wave.getSpectrographForGuiLength(), 256);
    float const* spectrum = wave.getSpectrographForGui();
    float const* t5 = table(5);
    for (int k = 0; k < 256; ++k) {
        // Elements 0..128 hold the cosine sum of bin k over the 256-sample octave 5 table.
        // Elements above 128 hold minus the sine sum of bin k - 128. For example, k = 130 is the
        // sine of bin 2, and k = 200 is bin 72, which is cleared.
        bool const cleared = (k >= 64 && k < 128) || k >= 192;
        double expected = 0.0;
        if (!cleared) {
            int const bin = k <= 128 ? k : k - 128;
            for (int j = 0; j < 256; ++j) {
                double const angle = 2.0 * kPi * bin * j / 256.0;
                expected += k <= 128 ? t5[j] * std::cos(angle) : -t5[j] * std::sin(angle);
            }
        }
        // 256 terms of magnitude <= 1 in float.
        EXPECT_NEAR(spectrum[k], expected, 1e-3) << "element " << k;
        if (cleared) {
            EXPECT_EQ(spectrum[k], 0.0f) << "element " << k;
        }
    }
}

TEST(WaveBandlimitedUnconnected, AveragesAndLeavesTheSpectrumAlone)
{
    hx::Globals globals;
    WaveBandlimited wave(&globals, nullptr);
    Wave plain(&globals, nullptr);
    for (Wave* w : {static_cast<Wave*>(&wave), &plain}) {
        w->m_inPortX[0]->setValue(0.2f);
        w->m_inPortY[0]->setValue(1.0f);
        w->m_inPortType[0]->setValue(0.25f);
        w->m_inPortX[1]->setValue(0.6f);
        w->m_inPortType[1]->setValue(0.25f);
        w->process(0);
        w->process(0);
    }
    // The mode is written to the port with no connection; the expected tables are still those of a
    // plain Wave, with an all-zero spectrum.
    wave.m_inPortMode->setValue(4.0f); // set but not connected: not used
    wave.setDirty();
    wave.process(0);
    wave.process(0);
    for (int o = 0; o < Wave::OCTAVE_COUNT; ++o) {
        float const* a = wave.m_outPortWave[o]->getChannel(0);
        float const* b = plain.m_outPortWave[o]->getChannel(0);
        EXPECT_EQ(std::vector<float>(a, a + (8192 >> o)), std::vector<float>(b, b + (8192 >> o)));
    }
    float const* spectrum = wave.getSpectrographForGui();
    EXPECT_EQ(std::vector<float>(spectrum, spectrum + 256), std::vector<float>(256, 0.0f));
}

// Modes a host or chunk may send: bounded to 0..4 (NaN and below 0 to 0,
// above 4 to 4) instead of stopping the process.
TEST_F(WaveBandlimitedFixture, OutOfRangeModesAreBounded)
{
    // Octave 0 (limit 2048) must drop harmonic 3000 when band-limited. Otherwise the averaging
    // keeps it close to 0.4, so the deviation from harmonic 1 alone is either below 1e-4 or above
    // 0.1.
    std::vector<Harmonic> const harmonics = {{1, 0.4, 0.0}, {3000, 0.4, 0.0}};
    struct Case
    {
        float mode;
        bool bandLimited;
    };
    // NaN, negative values and 2.9 must behave as modes below 3, and 5, 1e9 and infinity as mode
    // 4.
    for (Case const& c : {Case{kNaN, false}, Case{-1.0f, false}, Case{-kInf, false}, Case{2.9f, false},
                          Case{5.0f, true}, Case{1e9f, true}, Case{kInf, true}}) {
        setMode(c.mode);
        setRender(0.0, harmonics);
        wave.step3MapWaves();
        // Octave 0 averages harmonic 3000 to nearly its level, or removes it.
        double maxDeviation = 0.0;
        for (int k = 0; k < 8192; ++k) {
            // Even a NaN or infinite mode must leave only finite samples in the table.
            ASSERT_TRUE(std::isfinite(table(0)[k]));
            maxDeviation = std::max(maxDeviation, std::fabs(table(0)[k] - valueAt(0.0, {harmonics[0]}, k, 8192)));
        }
        if (c.bandLimited) {
            EXPECT_LT(maxDeviation, 1e-4) << "mode " << c.mode;
        } else {
            EXPECT_GT(maxDeviation, 0.1) << "mode " << c.mode;
        }
    }
}

} // namespace
