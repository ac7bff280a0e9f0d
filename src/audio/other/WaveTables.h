#pragma once

#include "shared/EngineConstants.h"

namespace hx {

// The builders of a waveform's octave tables from its render. The tables
// move more memory than they compute: four lanes serve them as well as eight.
class WaveTables
{
public:
    static constexpr int OCTAVE_COUNT = EngineConstants::WAVE_OCTAVES_COUNT;

    // The twelve octave tables of one kind and their lengths, 8192 >> o, all
    // multiples of 4.
    struct Octaves
    {
        float* table[OCTAVE_COUNT];
        int samples[OCTAVE_COUNT];
    };

    // T of the first `octaves` octaves (1..12; by default every octave):
    // octave 0 the mean of four render samples (the render holds four times
    // octave 0's length), each higher octave the mean of two samples of the
    // one below. Only those tables of t are read or written.
    static void averageOctaves(float const* render, Octaves const& t, int octaves = OCTAVE_COUNT);

    // D0 of every octave from T: T[k+1] - T[k], wrapping at the end.
    static void slopes(Octaves const& t, Octaves const& d0);

    // D1, D2, D3 of every octave from T: Catmull-Rom through T[k-1..k+2], so
    // that T[k] + ((D1 f + D2) f + D3) f passes through T[k] at f = 0 and
    // T[k+1] at f = 1 with the slopes (T[k+1] - T[k-1])/2.
    static void cubicCoefficients(Octaves const& t, Octaves const& d1, Octaves const& d2, Octaves const& d3);
};

} // namespace hx
