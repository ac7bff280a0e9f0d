#pragma once

#include "audio/other/WaveCubic.h"
#include "audio/other/WaveStepRun.h"

#include <cstdint>

namespace hx {

// One way of running the render's vector loops, picked once when a waveform
// node is made. Every path gives the same bits; tests pick each by name.
struct WaveVectorPath
{
    // "portable" (four lanes, any processor) or "avx2".
    char const* name;

    // trunc(x(t)) and y(t) for the steps of one run; up to seven values past
    // the run's end are written too.
    void (*evaluateRun)(WaveStepRun const& run, WaveCubic const& x, WaveCubic const& y, int32_t* stepX, float* stepY);

    // The regular case of a block of steps in one pass, or null where the
    // path has no such pass: checks that every trunc(x) rises by 0 or 1 from
    // the one before (stepX[-1] for the first) and packs the y of the steps
    // that write, those rising to n or above, into packed (up to seven more
    // values are written past them). count is a multiple of eight. Returns
    // whether the block is regular; only then is packed meaningful.
    bool (*packWritten)(int32_t const* stepX, float const* stepY, int count, int32_t n, float* packed,
                        int& packedCount);

    // The fastest path this processor runs.
    static WaveVectorPath const& best();
    // The named path, or null when the name is unknown or this processor
    // cannot run it.
    static WaveVectorPath const* byName(char const* name);
};

} // namespace hx
