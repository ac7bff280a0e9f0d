#pragma once

namespace hx {

// A stretch of the render's stepping: start + i step for i = firstIndex ..
// firstIndex + count - 1.
struct WaveStepRun
{
    float start;
    float step;
    int firstIndex;
    int count;
};

} // namespace hx
