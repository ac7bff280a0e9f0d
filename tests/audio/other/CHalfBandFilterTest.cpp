#include "audio/other/CHalfBandFilter.h"
#include "audio/other/CAllPassFilter.h"
#include "audio/other/CAllPassFilterCascade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

double const kPi = 3.14159265358979323846;

struct FilterConfig
{
    int order;
    bool steep;
};

// Every tabulated order in both sets, plus orders that fall back to one stage.
std::vector<FilterConfig> allConfigs()
{
    std::vector<FilterConfig> configs;
    for (int order : {12, 10, 8, 6, 4, 2, 7, 0}) {
        configs.push_back({order, true});
        configs.push_back({order, false});
    }
    return configs;
}

// Closed-form impulse response of (a + z^-2) / (1 + a z^-2):
// h[0] = a, h[2k] = (1 - a^2)(-a)^(k-1) for k >= 1, odd samples 0.
std::vector<double> allPassImpulse(double a, int length)
{
    std::vector<double> h(static_cast<size_t>(length), 0.0);
    h[0] = a;
    for (int k = 1; 2 * k < length; ++k) {
        h[static_cast<size_t>(2 * k)] = (1.0 - a * a) * std::pow(-a, k - 1);
    }
    return h;
}

std::vector<double> convolve(std::vector<double> const& x, std::vector<double> const& y)
{
    std::vector<double> out(x.size(), 0.0);
    for (size_t n = 0; n < x.size(); ++n) {
        for (size_t k = 0; k <= n; ++k) {
            out[n] += x[k] * y[n - k];
        }
    }
    return out;
}

// Steady-state gain of the filter at omega (radians per sample): runs a sine
// past the transient, then projects one whole number of periods onto sin and
// cos. The slowest pole sits at |z| = sqrt(0.9878) ~ 0.9939 per sample, so
// 8000 samples leave a transient far below 1e-12.
double measuredGain(CHalfBandFilter& filter, double omega, int period)
{
    int const settle = 8000;
    int const measure = period * 200;
    double s = 0.0;
    double c = 0.0;
    for (int n = 0; n < settle + measure; ++n) {
        double const y = filter.process(std::sin(omega * n));
        if (n >= settle) {
            s += y * std::sin(omega * n);
            c += y * std::cos(omega * n);
        }
    }
    return 2.0 * std::hypot(s, c) / measure;
}

TEST(CHalfBandFilter, ImpulseOfTheOneStageFilterForAnyUnlistedOrder)
{
    // Order 2 is not in the table either; no order is rounded to a neighbour.
    for (int order : {2, 0, 7, 5, 13, -4, 3}) {
        for (bool steep : {true, false}) {
            CHalfBandFilter filter(order, steep);
            EXPECT_NEAR(filter.process(1.0), 0.11823551049844612, 1e-16) << order;
            EXPECT_NEAR(filter.process(0.0), 0.35727107485630005, 1e-16) << order;
            EXPECT_NEAR(filter.process(0.0), 0.47204072811434367, 1e-16) << order;
        }
    }
}

TEST(CHalfBandFilter, FirstImpulseSampleOfTheSteepOrder12)
{
    CHalfBandFilter filter(12, true);
    EXPECT_NEAR(filter.process(1.0), 0.0018675060322128473, 1e-18);
    // The first output is half the product of branch A's coefficients, here
    // those of the soft set of the same order.
    CHalfBandFilter soft(12, false);
    double const softBranchA = 0.01677466677723562 * 0.13902148819717805 * 0.33250111173947311 * 0.53766105314488 *
                               0.72141840242158051 * 0.88218584020781554;
    EXPECT_NEAR(soft.process(1.0), softBranchA / 2.0, 1e-18);
}

TEST(CHalfBandFilter, DcPassesAndNyquistIsCancelled)
{
    for (FilterConfig const& config : allConfigs()) {
        CHalfBandFilter constant(config.order, config.steep);
        CHalfBandFilter alternating(config.order, config.steep);
        double lastConstant = 0.0;
        double lastAlternating = 0.0;
        for (int n = 0; n < 8000; ++n) {
            lastConstant = constant.process(0.75);
            lastAlternating = alternating.process(n % 2 == 0 ? 1.0 : -1.0);
        }
        EXPECT_NEAR(lastConstant, 0.75, 1e-12) << config.order << " steep " << config.steep;
        EXPECT_NEAR(lastAlternating, 0.0, 1e-12) << config.order << " steep " << config.steep;
    }
}

TEST(CHalfBandFilter, MinusThreeDecibelsAtAQuarterOfTheSampleRate)
{
    // At z = j every all-pass in z^-2 equals -1, so |H| = |1 +- j| / 2 = 1/sqrt(2)
    // for any coefficients: a check of the polyphase structure itself.
    for (FilterConfig const& config : allConfigs()) {
        CHalfBandFilter filter(config.order, config.steep);
        EXPECT_NEAR(measuredGain(filter, kPi / 2.0, 4), 1.0 / std::sqrt(2.0), 1e-9)
            << config.order << " steep " << config.steep;
    }
}

TEST(CHalfBandFilter, PowerComplementaryAroundAQuarterOfTheSampleRate)
{
    // With all-pass branches, |H(w)|^2 + |H(pi - w)|^2 = 1. Periods 16 and 16/7
    // sample pi/8 and 7 pi/8; 48 and 48/23 sample 1 pi/24 and 23 pi/24 (both
    // measured over whole periods of 16 or 48 samples).
    struct Pair
    {
        double omegaLow;
        double omegaHigh;
        int period;
    };
    for (FilterConfig const& config : allConfigs()) {
        for (Pair const& pair : {Pair{kPi / 8.0, 7.0 * kPi / 8.0, 16}, Pair{kPi / 24.0, 23.0 * kPi / 24.0, 48}}) {
            CHalfBandFilter low(config.order, config.steep);
            CHalfBandFilter high(config.order, config.steep);
            double const gLow = measuredGain(low, pair.omegaLow, pair.period);
            double const gHigh = measuredGain(high, pair.omegaHigh, pair.period);
            EXPECT_NEAR(gLow * gLow + gHigh * gHigh, 1.0, 1e-9) << config.order << " steep " << config.steep;
            // The lower half passes, the upper is stopped.
            EXPECT_GT(gLow, gHigh);
        }
    }
}

TEST(CAllPassFilter, ImpulseMatchesTheClosedForm)
{
    for (double a : {0.0, 0.23647102099689224, 0.98781637073289708, -0.5}) {
        CAllPassFilter stage(a);
        std::vector<double> const expected = allPassImpulse(a, 40);
        for (size_t n = 0; n < expected.size(); ++n) {
            EXPECT_NEAR(stage.process(n == 0 ? 1.0 : 0.0), expected[n], 1e-15) << "a " << a << " n " << n;
        }
    }
}

TEST(CAllPassFilterCascade, ImpulseIsTheProductOfItsStages)
{
    double const coefficients[] = {0.1, 0.5, 0.9};
    CAllPassFilterCascade cascade(coefficients, 3);
    int const length = 64;
    std::vector<double> expected = allPassImpulse(coefficients[0], length);
    expected = convolve(expected, allPassImpulse(coefficients[1], length));
    expected = convolve(expected, allPassImpulse(coefficients[2], length));
    for (int n = 0; n < length; ++n) {
        EXPECT_NEAR(cascade.process(n == 0 ? 1.0 : 0.0), expected[static_cast<size_t>(n)], 1e-14) << n;
    }
}

} // namespace
