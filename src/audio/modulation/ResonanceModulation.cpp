/*
 * Builds a resonance node whose ports and processing all come from CutoffModulation; the
 * constructor adds nothing.
 */
#include "audio/modulation/ResonanceModulation.h"

namespace hx {

ResonanceModulation::ResonanceModulation(Globals* globals, AudioNode* parent)
    : CutoffModulation(globals, parent)
{
}

ResonanceModulation::~ResonanceModulation() = default;

} // namespace hx
