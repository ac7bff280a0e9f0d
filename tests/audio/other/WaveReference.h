/*
 * Serial versions of the waveform render and table builders, which tests compare against bit for
 * bit. render turns a control polygon into one period of 32768 samples, segment by segment: a
 * uniform cubic B-spline stepped in t, or a straight line after a triple knot. averagedTables then
 * fills T of octave 0 with means of four render samples and each higher octave with means of pairs
 * from the octave below. Only once every T table exists does it derive D0 and D1 to D3 from them.
 */
#pragma once

// The waveform render and table builders exactly as first written: one
// serial float stepping loop and plain per-sample table loops. The node's
// faster versions must reproduce them bit for bit; tests compare against this
// copy. Do not "improve" it.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace hxtest {
namespace waveref {

// 32768 is four times kOctave0Samples, so each sample of octave 0 is the mean of four render
// samples.
constexpr int kRenderSamples = 32768;
// Octave o has 8192 >> o samples, so octave 11 has 4, still enough for the wrapped four-point
// window of the cubic tables.
constexpr int kOctaves = 12;
constexpr int kOctave0Samples = 8192;

// Renders the control polygon x[0..count), y[0..count) into out (32768
// samples); samples no segment reaches keep their values.
inline void render(int32_t const* controlX, float const* controlY, int count, float* out)
{
    // n is the next sample to write. Samples are written once each, in rising order, so every
    // segment resumes where the previous one stopped, and the render ends when n reaches end.
    int32_t const end = kRenderSamples;
    int32_t n = 0;

    // Each window of four consecutive control points is one segment, so fewer than four points
    // write nothing.
    for (int s = 0; s + 3 < count; ++s) {
        int32_t const x0 = controlX[s];
        int32_t const x1 = controlX[s + 1];
        int32_t const x2 = controlX[s + 2];
        int32_t const x3 = controlX[s + 3];
        // A window whose ends share one x covers no samples.
        if (x3 == x0) {
            continue;
        }
        float const y0 = controlY[s];
        float const y1 = controlY[s + 1];
        float const y2 = controlY[s + 2];
        float const y3 = controlY[s + 3];
        int32_t const g = std::max(x1 - x0, x2 - x1);

        // Zero gaps with equal levels mean x0 == x1 == x2, a triple knot. The spline is then a
        // straight line from (x0, y0) that covers a sixth of the way to (x3, y3): x runs over w,
        // and y runs up to y0 + (y3 - y0) / 6.
        if (g == 0 && y0 == y1 && y1 == y2) {
            float const w = static_cast<float>(x3 - x0) / 6.0f;
            // While nothing is written yet, a line that ends at or before sample 0 (x0 + w <= 0)
            // is skipped.
            if (n == 0 && w <= static_cast<float>(-x0)) {
                continue;
            }
            // The first sample takes the corner's level at n wherever x0 lies, so the corner level
            // can appear twice in a row.
            out[n++] = y0;
            if (n == end) {
                return;
            }
            float const slopePerU = (y3 - y0) / 6.0f;
            for (;;) {
                // u is measured from x0 at the current sample, and the line stops at u = 1,
                // leaving the rest to the next segment.
                float const u = static_cast<float>(n - x0) / w;
                if (!(u < 1.0f)) {
                    break;
                }
                out[n++] = y0 + u * slopePerU;
                if (n == end) {
                    return;
                }
            }
            continue;
        }

        // x(t) advances by at most the widest of the three gaps per unit of t, so steps of 1 /
        // widestGap move x by about one sample at most.
        int32_t const widestGap = std::max(g, x3 - x2);
        float const dt = 1.0f / static_cast<float>(widestGap);
        // Power-basis coefficients of the uniform cubic B-spline in x. For x0..x3 = 0, 6, 12, 18
        // they give ax = bx = 0, cx = 6 and dx = 6, so x(t) = 6 + 6t, and dt = 1/6.
        float const ax = static_cast<float>(3 * x1 - x0 - 3 * x2 + x3) / 6.0f;
        float const bx = static_cast<float>(3 * x0 - 6 * x1 + 3 * x2) / 6.0f;
        float const cx = static_cast<float>(3 * x2 - 3 * x0) / 6.0f;
        float const dx = static_cast<float>(x0 + 4 * x1 + x2) / 6.0f;
        bool haveYCoefficients = false;
        float ay = 0.0f;
        float by = 0.0f;
        float cy = 0.0f;
        float dy = 0.0f;
        // t accumulates in float, so whether t = 1 itself is reached depends on rounding. That
        // point is also the next segment's t = 0.
        for (float t = 0.0f; t <= 1.0f; t += dt) {
            float const xt = ((ax * t + bx) * t + cx) * t + dx;
            // The cast truncates toward zero, so an xt in (-1, 0) counts as sample 0. A step past
            // n still writes only the single sample n.
            if (static_cast<int32_t>(xt) < n) {
                continue;
            }
            // Computed only once the segment has a sample to write.
            if (!haveYCoefficients) {
                ay = (y1 * 3.0f - y0 - y2 * 3.0f + y3) / 6.0f;
                by = (y0 * 3.0f - y1 * 6.0f + y2 * 3.0f) / 6.0f;
                cy = (y2 * 3.0f - y0 * 3.0f) / 6.0f;
                dy = (y0 + y1 * 4.0f + y2) / 6.0f;
                haveYCoefficients = true;
            }
            out[n++] = ((ay * t + by) * t + cy) * t + dy;
            if (n == end) {
                return;
            }
        }
    }
}

// T and its four derived tables for each octave, sized 8192 >> o and zero-filled on construction.
struct Tables
{
    std::vector<float> t[kOctaves];
    std::vector<float> d0[kOctaves];
    std::vector<float> d1[kOctaves];
    std::vector<float> d2[kOctaves];
    std::vector<float> d3[kOctaves];

    Tables()
    {
        for (int o = 0; o < kOctaves; ++o) {
            size_t const samples = static_cast<size_t>(kOctave0Samples >> o);
            t[o].assign(samples, 0.0f);
            d0[o].assign(samples, 0.0f);
            d1[o].assign(samples, 0.0f);
            d2[o].assign(samples, 0.0f);
            d3[o].assign(samples, 0.0f);
        }
    }
};

// D0 of every octave from T.
inline void slopes(Tables& tables)
{
    // d0[k] is the step to the next sample; the last one wraps around to t[0].
    for (int o = 0; o < kOctaves; ++o) {
        float const* const t = tables.t[o].data();
        float* const d0 = tables.d0[o].data();
        int const samples = kOctave0Samples >> o;
        for (int k = 0; k < samples - 1; ++k) {
            d0[k] = t[k + 1] - t[k];
        }
        d0[samples - 1] = t[0] - t[samples - 1];
    }
}

// D1, D2, D3 of every octave from T.
inline void cubicCoefficients(Tables& tables)
{
    for (int o = 0; o < kOctaves; ++o) {
        float const* const t = tables.t[o].data();
        float* const d1 = tables.d1[o].data();
        float* const d2 = tables.d2[o].data();
        float* const d3 = tables.d3[o].data();
        int const samples = kOctave0Samples >> o;
        // Sizes are powers of two, so the mask wraps indices: (k - 1) & mask gives samples - 1
        // when k is 0.
        int const mask = samples - 1;
        for (int k = 0; k < samples; ++k) {
            float const p0 = t[(k - 1) & mask];
            float const p1 = t[k];
            float const p2 = t[(k + 1) & mask];
            float const p3 = t[(k + 2) & mask];
            // The coefficients make ((d1 f + d2) f + d3) f + t[k] equal t[k] at f = 0 and t[k + 1]
            // at f = 1, because d1 + d2 + d3 = p2 - p1.
            d1[k] = ((p1 - p2) * 3.0f - p0 + p3) * 0.5f;
            d2[k] = (p2 + p2 + p0) + (p1 * 5.0f + p3) * (-0.5f);
            d3[k] = (p2 - p0) * 0.5f;
        }
    }
}

// All tables from a 32768-sample render.
inline void averagedTables(float const* render, Tables& tables)
{
    float* const table0 = tables.t[0].data();
    for (int k = 0; k < kOctave0Samples; ++k) {
        float const* const r = render + 4 * k;
        table0[k] = (r[0] + r[1] + r[2] + r[3]) * 0.25f;
    }
    // Each octave is built from the one below, so octave o is the mean of 4 << o render samples up
    // to float rounding.
    for (int o = 1; o < kOctaves; ++o) {
        float const* const below = tables.t[o - 1].data();
        float* const table = tables.t[o].data();
        int const samples = kOctave0Samples >> o;
        for (int k = 0; k < samples; ++k) {
            table[k] = (below[2 * k] + below[2 * k + 1]) * 0.5f;
        }
    }
    // Both derivations read only T, so they must run after all octaves of T are filled.
    slopes(tables);
    cubicCoefficients(tables);
}

} // namespace waveref
} // namespace hxtest
