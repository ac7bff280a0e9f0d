#pragma once

namespace hx {
namespace OscNoteValues {

// Note values of the "Loop Length" menu for the "Beat" speed type: one LFO
// period lasts this many sixty-fourth notes. Index 13, "3 bars (12/4)", is
// 196 and not 192: saved projects have always played it that way, so it
// stays, and its period is 12.25 quarter notes.
constexpr int COUNT = 18;

constexpr double SIXTY_FOURTHS[COUNT] = {
    0.5,    // "1/128"
    1.0,    // "1/64"
    2.0,    // "1/32"
    4.0,    // "1/16"
    8.0,    // "1/8"
    12.0,   // "1/8d (3/16)"
    16.0,   // "1/4"
    24.0,   // "1/4d (3/8)"
    32.0,   // "1/2"
    48.0,   // "3/4"
    64.0,   // "1 bar (4/4)"
    96.0,   // "1,5 bars (6/4)"
    128.0,  // "2 bars (8/4)"
    196.0,  // "3 bars (12/4)"
    256.0,  // "4 bars"
    512.0,  // "8 bars"
    1024.0, // "16 bars"
    2048.0, // "32 bars"
};

} // namespace OscNoteValues
} // namespace hx
