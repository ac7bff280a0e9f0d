/*
 * Constructs the resonance node; all processing, ports and flags come from
 * QuillbendCutoffModulation.
 */
#include "audio/modulation/QuillbendResonanceModulation.h"

namespace hx {

QuillbendResonanceModulation::QuillbendResonanceModulation(Globals* globals, AudioNode* parent)
    : QuillbendCutoffModulation(globals, parent)
{
}

QuillbendResonanceModulation::~QuillbendResonanceModulation() = default;

} // namespace hx
