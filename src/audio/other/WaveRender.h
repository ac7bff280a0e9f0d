#pragma once

#include "audio/other/WaveVectorPath.h"
#include "shared/EngineConstants.h"

#include <cstdint>

namespace hx {

// Renders a waveform's periodic control polygon, a uniform cubic B-spline,
// into one period of RENDER_SAMPLES samples. Holds the scratch of the vector
// loops, so a waveform node owns one.
class WaveRender
{
public:
    static constexpr int RENDER_SAMPLES = 4 * EngineConstants::TABLE_LENGTH;

    explicit WaveRender(WaveVectorPath const& path);

    // Audio thread. Segments s = 0.. of the polygon (control points s..s+3,
    // x in render samples) fill out from its start; samples no segment
    // reaches keep their previous values.
    void render(int32_t const* x, float const* y, int count, float* out);

    WaveVectorPath const& vectorPath() const { return m_path; }

private:
    // Steps of t evaluated per pass of the vector loops.
    static constexpr int STEP_BLOCK = 1024;
    // Room past a block's end for whole groups of up to eight lanes.
    static constexpr int STEP_PAD = 8;

    // Segment s, continuing after the n samples written so far (n is
    // updated); false once the render is full.
    bool renderStraightLine(int32_t const* x, float const* y, int s, float* out, int32_t& n);
    bool renderSteppedSegment(int32_t const* x, float const* y, int s, float* out, int32_t& n);

    WaveVectorPath const& m_path;
    // Scratch of renderSteppedSegment, one block of steps: trunc(x(t)) (after
    // one leading slot), y(t), and the y of the steps that write.
    int32_t m_stepX[1 + STEP_BLOCK + STEP_PAD];
    float m_stepY[STEP_BLOCK + STEP_PAD];
    float m_packedY[STEP_BLOCK + STEP_PAD];
};

} // namespace hx
