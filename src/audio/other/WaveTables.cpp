/*
 * Builds a waveform's octave tables from its render. averageOctaves fills T: octave 0 averages
 * groups of four render samples, and each higher octave averages pairs from the octave below.
 * slopes and cubicCoefficients then read the T of every octave to derive D0 and D1..D3, so T must
 * be filled first. Each loop handles four samples per vector with the same operations as its
 * scalar rows, and wraps at a table's end.
 */
#include "audio/other/WaveTables.h"

#include "audio/other/WaveVectorMath.h"
#include "shared/HxAssert.h"

namespace hx {

namespace {

using namespace wavevec;

// The tables' per-sample formulas, for one sample or a vector of them.
template <typename T>
HX_WAVE_INLINE void meanOfFour(T const& r0, T const& r1, T const& r2, T const& r3, T& mean)
{
    mean = (r0 + r1 + r2 + r3) * 0.25f;
}

template <typename T>
HX_WAVE_INLINE void meanOfTwo(T const& r0, T const& r1, T& mean)
{
    mean = (r0 + r1) * 0.5f;
}

template <typename T>
HX_WAVE_INLINE void catmullRom(T const& p0, T const& p1, T const& p2, T const& p3, T& d1, T& d2, T& d3)
{
    // With p1 = T[k] and p2 = T[k+1], d3 is the slope at f = 0, and d1 + d2 + d3 works out to p2 -
    // p1, so the cubic ends at T[k+1].
    d1 = ((p1 - p2) * 3.0f - p0 + p3) * 0.5f;
    d2 = (p2 + p2 + p0) + (p1 * 5.0f + p3) * (-0.5f);
    d3 = (p2 - p0) * 0.5f;
}

} // namespace

void WaveTables::averageOctaves(float const* render, Octaves const& t, int octaves)
{
    // Each octave o > 0 reads octave o - 1, so octaves are filled in rising order.
    hxassert(octaves >= 1 && octaves <= OCTAVE_COUNT);
    float* const table0 = t.table[0];
    int const samples0 = t.samples[0];
    // Lane i of column j holds r[4(k + i) + j].
    for (int k = 0; k < samples0; k += 4) {
        // Sixteen render samples make four table samples, so table0[k + 1] is the mean of r[4..7].
        float const* const r = render + 4 * k;
        Float4 a;
        Float4 b;
        Float4 c;
        Float4 d;
        loadVector(r, a);
        loadVector(r + 4, b);
        loadVector(r + 8, c);
        loadVector(r + 12, d);
        Float4 evenAB;
        Float4 oddAB;
        Float4 evenCD;
        Float4 oddCD;
        evenLanes(a, b, evenAB);
        oddLanes(a, b, oddAB);
        evenLanes(c, d, evenCD);
        oddLanes(c, d, oddCD);
        Float4 column0;
        Float4 column1;
        Float4 column2;
        Float4 column3;
        // This transposes the 4x4 block: column0 gets r[0], r[4], r[8], r[12], column1 gets r[1],
        // r[5], r[9], r[13], and so on. Adding the columns lane by lane then sums each group of
        // four in order.
        evenLanes(evenAB, evenCD, column0);
        evenLanes(oddAB, oddCD, column1);
        oddLanes(evenAB, evenCD, column2);
        oddLanes(oddAB, oddCD, column3);
        Float4 mean;
        meanOfFour(column0, column1, column2, column3, mean);
        storeVector(table0 + k, mean);
    }
    for (int o = 1; o < octaves; ++o) {
        float const* const below = t.table[o - 1];
        float* const table = t.table[o];
        int const samples = t.samples[o];
        for (int k = 0; k < samples; k += 4) {
            Float4 a;
            Float4 b;
            // Eight samples below make four here: lane i averages below[2k + 2i] and below[2k + 2i
            // + 1]. Lengths are multiples of 4, so there is no tail.
            loadVector(below + 2 * k, a);
            loadVector(below + 2 * k + 4, b);
            Float4 even;
            Float4 odd;
            evenLanes(a, b, even);
            oddLanes(a, b, odd);
            Float4 mean;
            meanOfTwo(even, odd, mean);
            storeVector(table + k, mean);
        }
    }
}

void WaveTables::slopes(Octaves const& t, Octaves const& d0)
{
    for (int o = 0; o < OCTAVE_COUNT; ++o) {
        float const* const table = t.table[o];
        float* const slope = d0.table[o];
        int const samples = t.samples[o];
        int k = 0;
        // The loop runs only while k + 4 < samples, so the load at k + 1 stays inside the table.
        // For the 4-sample octave it never runs, and the scalar loop below does rows 0..2.
        for (; k + 4 < samples; k += 4) {
            Float4 here;
            Float4 next;
            loadVector(table + k, here);
            loadVector(table + k + 1, next);
            Float4 const difference = next - here;
            storeVector(slope + k, difference);
        }
        for (; k < samples - 1; ++k) {
            slope[k] = table[k + 1] - table[k];
        }
        slope[samples - 1] = table[0] - table[samples - 1];
    }
}

void WaveTables::cubicCoefficients(Octaves const& t, Octaves const& d1, Octaves const& d2, Octaves const& d3)
{
    for (int o = 0; o < OCTAVE_COUNT; ++o) {
        float const* const table = t.table[o];
        float* const c1 = d1.table[o];
        float* const c2 = d2.table[o];
        float* const c3 = d3.table[o];
        int const samples = t.samples[o];
        // k - 1, k + 1 and k + 2 wrap through the mask, so row 0 reads T[L - 1] as p0.
        int const mask = samples - 1; // lengths are powers of two
        auto row = [&](int k) {
            catmullRom(table[(k - 1) & mask], table[k], table[(k + 1) & mask], table[(k + 2) & mask], c1[k], c2[k],
                       c3[k]);
        };
        // Rows 1 .. L-3 need no wrap.
        row(0);
        int k = 1;
        // Rows k..k + 3 read up to T[k + 5], at most T[L - 1]. With L = 8, this loop does rows
        // 1..4 and the scalar tail does rows 5..7, of which 6 and 7 wrap.
        for (; k + 4 <= samples - 2; k += 4) {
            Float4 p0;
            Float4 p1;
            Float4 p2;
            Float4 p3;
            loadVector(table + k - 1, p0);
            loadVector(table + k, p1);
            loadVector(table + k + 1, p2);
            loadVector(table + k + 2, p3);
            Float4 v1;
            Float4 v2;
            Float4 v3;
            catmullRom(p0, p1, p2, p3, v1, v2, v3);
            storeVector(c1 + k, v1);
            storeVector(c2 + k, v2);
            storeVector(c3 + k, v3);
        }
        for (; k < samples; ++k) {
            row(k);
        }
    }
}

} // namespace hx
