/*
 * Turns each frame's processor cost into the earliest time of the next frame. frameRequested
 * stores now plus intervalFor, isDue compares against that time, and the display's interval is the
 * floor.
 */
#include "product/swivelo/product/EditorFramePacer.h"

#include <algorithm>
#include <cmath>

namespace hx {

namespace {

constexpr double kDefaultRefreshHertz = 60.0;
// Displays report up to a few hundred hertz; anything beyond is not a rate.
constexpr double kHighestRefreshHertz = 1000.0;

} // namespace

EditorFramePacer::EditorFramePacer(double frameInterval, double budget, double longestInterval)
    : m_frameInterval(frameInterval)
    , m_budget(budget)
    , m_longestInterval(std::max(longestInterval, frameInterval))
    , m_next(0.0)
{
}

double EditorFramePacer::intervalFor(double frameCpu, bool interactive) const
{
    // A cost or budget that is zero, negative or NaN gives the display's interval; the negated
    // comparisons also catch NaN.
    if (interactive || !(frameCpu > 0.0) || !(m_budget > 0.0)) {
        return m_frameInterval;
    }
    // For example, a 1/60 s interval, a budget of 0.25 and a 20 ms frame give 0.08 s, which
    // longestInterval then caps.
    return std::min(std::max(m_frameInterval, frameCpu / m_budget), m_longestInterval);
}

void EditorFramePacer::frameRequested(double now, double frameCpu, bool interactive)
{
    m_next = now + intervalFor(frameCpu, interactive);
}

double EditorFramePacer::frameIntervalForRefreshRate(int milliHertz)
{
    double const hertz = static_cast<double>(milliHertz) / 1000.0;
    if (!(hertz > 0.0) || hertz > kHighestRefreshHertz) {
        return 1.0 / kDefaultRefreshHertz;
    }
    return 1.0 / hertz;
}

} // namespace hx
