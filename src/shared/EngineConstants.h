#pragma once

namespace hx {
namespace EngineConstants {

// Frames per processing call of the graph: every signal port holds this many
// samples, and the shell splits longer host blocks into sub-blocks of it.
constexpr int SUB_BLOCK_FRAMES = 512;

// Samples per period of a waveform's display signal and of its top (octave 0)
// table; octave o's table holds TABLE_LENGTH >> o samples.
constexpr int TABLE_LENGTH = 8192;

// Octave tables per waveform (o = 0 .. 11). The product's constants give it
// its public name, GlobalConstants::WAVE_OCTAVES_COUNT; engine headers use
// this one so that they need nothing from the product.
constexpr int WAVE_OCTAVES_COUNT = 12;

// Cutoff span of the filters: a normalised cutoff x means
// MIN_FILTER_CUTOFF * 2^(FILTER_OCTAVES * x) Hz.
constexpr double FILTER_OCTAVES = 8.5;
constexpr double MIN_FILTER_CUTOFF = 50.0; // Hz

// Lowest rate of the oscillator in "Fixed" mode.
constexpr double OSC_FIXED_TYPE_MIN_SPEED = 0.02; // Hz

} // namespace EngineConstants
} // namespace hx
