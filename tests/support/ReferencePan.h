#pragma once

#include <cmath>

namespace hxtest {

// The pan stage exactly as the reviewed implementation computed it, kept
// frozen to hold later speed work to the same output bits. `out` may be `in`.
inline void referencePan(float const* mod, float const* inLeft, float const* inRight, float* outLeft, float* outRight,
                         int samples, float sqrt2Float)
{
    double const sqrt2 = static_cast<double>(sqrt2Float);
    for (int i = 0; i < samples; ++i) {
        float p = mod[i] * 0.5f + 0.5f;
        if (p < 0.0f) {
            p = 0.0f;
        }
        if (p > 1.0f) {
            p = 1.0f;
        }
        float const gainLeft = static_cast<float>(std::sqrt(static_cast<double>(p)) * sqrt2);
        float const gainRight = static_cast<float>(std::sqrt(static_cast<double>(1.0f - p)) * sqrt2);
        outLeft[i] = gainLeft * inLeft[i];
        outRight[i] = gainRight * inRight[i];
    }
}

} // namespace hxtest
