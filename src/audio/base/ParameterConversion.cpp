/*
 * Implements the conversions described in the header. The none kind reads 0 both ways, and the
 * continuous kind passes values through unchanged. Only the steps kind does any arithmetic: it
 * bounds the host value, scales it by the step count and truncates it to an index.
 */
#include "audio/base/ParameterConversion.h"

#include <algorithm>
#include <cmath>

namespace hx {

namespace {

// The float nearest 1e-5: absorbs the rounding of i / n.
constexpr float kRasterEpsilon = 0.00001f;

// Host values are not trusted to lie in range.
float boundedHostValue(float value)
{
    // NaN is tested first because std::max(NaN, 0.0f) returns NaN, which would pass through the
    // clamp.
    return std::isnan(value) ? 0.0f : std::min(std::max(value, 0.0f), 1.0f);
}

} // namespace

ParameterConversion::ParameterConversion()
    : ParameterConversion(kNone, 0)
{
}

ParameterConversion::ParameterConversion(Kind kind, int stepCount)
    : m_kind(kind)
    , m_stepCount(stepCount)
{
}

ParameterConversion ParameterConversion::none()
{
    return ParameterConversion(kNone, 0);
}

ParameterConversion ParameterConversion::continuous()
{
    return ParameterConversion(kContinuous, 0);
}

ParameterConversion ParameterConversion::steps(int count)
{
    // A negative count becomes 0, which both conversions then read as 0.
    return ParameterConversion(kSteps, std::max(count, 0));
}

float ParameterConversion::rastered(float normalized) const
{
    switch (m_kind) {
    case kContinuous:
        return normalized;
    case kSteps: {
        if (m_stepCount == 0) {
            return 0.0f;
        }
        // For 4 steps, v = 0.75 gives (0.75 + 0.00001) * 4 = 3.00004, which is index 3. v = 1
        // gives 4.00004, which becomes 4 and is pulled back to 3 below.
        int r = static_cast<int>((boundedHostValue(normalized) + kRasterEpsilon) * static_cast<float>(m_stepCount));
        if (r >= m_stepCount) {
            r = m_stepCount - 1;
        }
        return static_cast<float>(r);
    }
    case kNone:
    default:
        return 0.0f;
    }
}

float ParameterConversion::normalized(float plain) const
{
    switch (m_kind) {
    case kContinuous:
        return plain;
    case kSteps:
        // This is the inverse of rastered: with 4 steps, index 3 gives 0.75. The zero-step guard
        // avoids dividing by 0.
        return m_stepCount == 0 ? 0.0f : plain / static_cast<float>(m_stepCount);
    case kNone:
    default:
        return 0.0f;
    }
}

} // namespace hx
