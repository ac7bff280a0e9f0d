#pragma once

#include <wx/string.h>

namespace hx {

// A value display's value-to-text function: takes the control value 0..1 and
// returns the parameter's value in its unit. Pure; callable from any thread.
typedef wxString (*StringConverter)(float);

wxString convert0To1(float value);
wxString convertMinus1To1(float value);
wxString convert0To100Percent(float value);
wxString convert0To100ModulationCell(float value);
wxString convertMinus100To100ModulationCell(float value);
// 0 is full left, 1 full right.
wxString convertPan(float value);
// -36..+36 semitones.
wxString convertPitch(float value);
// 6 + 6 log2(v) dB; "off" at 0.
wxString convertVolume(float value);
wxString formatFrequency(float hz);
// The oscillator's "Fixed" speed: 0.02 Hz times 2^(18 v).
wxString convertLfoSpeed(float value);
// The filter cutoff: 50 Hz times 2^(8.5 v).
wxString convertCutoff(float value);
wxString formatTime(float seconds);
// Envelope times, quadratic in v: release 0..24 s, the others 0..2 s.
wxString convertRelease(float value);
wxString convertDecay(float value);
wxString convertHold(float value);
wxString convertAttack(float value);

} // namespace hx
