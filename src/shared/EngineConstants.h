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

} // namespace EngineConstants
} // namespace hx
