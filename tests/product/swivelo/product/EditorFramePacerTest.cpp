// The waveform view's frame pacing: never faster than the display, costly
// frames spaced out to the budget, but never slower than the longest wait,
// and the user's own drawing at the display's rate.

#include "product/swivelo/product/EditorFramePacer.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using hx::EditorFramePacer;

// Seconds per frame at 60 Hz; the pacer's shortest interval, and the one used when no measurement
// applies.
constexpr double kDisplay = 1.0 / 60.0;
// Share of each interval a frame's processor time may take: a 0.008 s frame is spaced to 0.008 /
// 0.08 = 0.1 s.
constexpr double kBudget = 0.08;
// Upper bound on the interval: a 0.1 s frame would need 1.25 s, so it gets 0.25 s.
constexpr double kLongest = 0.25;
constexpr double kTolerance = 1e-12;

TEST(EditorFramePacerTest, TheNextFrameWaitsForTheDisplayTheBudgetOrTheLongestWait)
{
    struct Case
    {
        char const* what;
        double frameCpu;
        bool interactive;
        double interval;
    };
    // Cheap frames, NaN and interactive drawing all fall back to the display's interval; only a
    // costly, non-interactive frame stretches it.
    Case const cases[] = {
        {"no frame measured yet", 0.0, false, kDisplay},
        {"a cheap frame (a graphics card)", 0.0005, false, kDisplay},
        {"a frame that fits the budget at the display's rate", kDisplay * kBudget, false, kDisplay},
        {"a software renderer's frame", 0.008, false, 0.008 / kBudget},
        {"a very slow frame", 0.1, false, kLongest},
        {"a software renderer's frame while the user draws", 0.008, true, kDisplay},
        {"a measurement that is not a number", std::numeric_limits<double>::quiet_NaN(), false, kDisplay},
    };
    EditorFramePacer pacer(kDisplay, kBudget, kLongest);
    for (Case const& c : cases) {
        EXPECT_NEAR(pacer.intervalFor(c.frameCpu, c.interactive), c.interval, kTolerance) << c.what;
    }
}

TEST(EditorFramePacerTest, AFrameIsDueOnlyOnceTheIntervalHasPassed)
{
    EditorFramePacer pacer(kDisplay, kBudget, kLongest);
    EXPECT_TRUE(pacer.isDue(0.0));
    // Next frame is due at 10 + 0.008 / 0.08 = 10.1 s; before any request a frame is due at once.
    pacer.frameRequested(10.0, 0.008, false);
    double const next = 10.0 + 0.008 / kBudget;
    EXPECT_FALSE(pacer.isDue(10.0));
    EXPECT_FALSE(pacer.isDue(next - 0.001));
    EXPECT_TRUE(pacer.isDue(next));
    // While the user draws, the next frame comes one display interval later, not after the budget.
    pacer.frameRequested(next, 0.008, true);
    EXPECT_TRUE(pacer.isDue(next + kDisplay));
}

TEST(EditorFramePacerTest, TheDisplaysReportedRateOrSixtyHertz)
{
    struct Case
    {
        int milliHertz;
        double interval;
    };
    // Rates are in millihertz, so 59940 gives 1000 / 59940 s; zero, negative and the 2000000000
    // case all give 60 Hz.
    Case const cases[] = {
        {60000, 1.0 / 60.0}, {144000, 1.0 / 144.0}, {59940, 1000.0 / 59940.0},
        {0, 1.0 / 60.0},     {-5, 1.0 / 60.0},      {2000000000, 1.0 / 60.0},
    };
    for (Case const& c : cases) {
        EXPECT_NEAR(EditorFramePacer::frameIntervalForRefreshRate(c.milliHertz), c.interval, kTolerance)
            << c.milliHertz;
    }
}

} // namespace
