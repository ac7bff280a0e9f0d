#pragma once

#include "audio/other/WaveVectorMath.h"

namespace hx {

// One coordinate of a B-spline segment as ((a t + b) t + c) t + d.
struct WaveCubic
{
    float a;
    float b;
    float c;
    float d;

    // For one t or a vector of them.
    template <typename T>
    HX_WAVE_INLINE void evaluate(T const& t, T& value) const
    {
        value = ((a * t + b) * t + c) * t + d;
    }
};

} // namespace hx
