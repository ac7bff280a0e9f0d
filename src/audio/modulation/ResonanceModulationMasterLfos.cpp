/*
 * The constructor adds nothing to CutoffModulationMasterLfos, whose ports and processing this node
 * keeps as they are.
 */
#include "audio/modulation/ResonanceModulationMasterLfos.h"

namespace hx {

ResonanceModulationMasterLfos::ResonanceModulationMasterLfos(Globals* globals, AudioNode* parent)
    : CutoffModulationMasterLfos(globals, parent)
{
}

ResonanceModulationMasterLfos::~ResonanceModulationMasterLfos() = default;

} // namespace hx
